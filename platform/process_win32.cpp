#include <windows.h>

#include <string>

#include "dos/ascii_case.h"
#include "dos/command_tail.h"
#include "platform/last_error_win32.h"
#include "platform/process.h"

namespace {

constexpr std::string_view kCopyAnswers = "COPYCMD=/Y";

// An entry's name; a leading "=" belongs to it ("=C:=C:\NODE").
std::string_view EntryName(std::string_view entry) {
  return entry.substr(0, std::min(entry.find('=', 1), entry.size()));
}

// The child's environment block: the entries, each ended by a zero byte, and
// one more zero byte. COPY asks before it overwrites a file when COPYCMD says
// /-Y, and some Windows versions ask under /C without it; behind ">nul" the
// question is invisible and the sweep would wait for ever at its first
// Lastread reset. COPYCMD=/Y answers it in every child, in place of the
// operator's own.
std::string ChildEnvironmentBlock(const Environment& environment) {
  std::string block;
  bool placed = false;
  std::string_view copy_name = EntryName(kCopyAnswers);
  for (const std::string& entry : environment) {
    std::string_view name = EntryName(entry);
    int order = CompareIgnoringCase(name, copy_name);
    if (order == 0) {
      continue;
    }
    if (order > 0 && !placed) {
      block.append(kCopyAnswers).push_back('\0');
      placed = true;
    }
    block.append(entry).push_back('\0');
  }
  if (!placed) {
    block.append(kCopyAnswers).push_back('\0');
  }
  block.push_back('\0');
  return block;
}

class Win32ProcessStarter final : public ProcessStarter {
 public:
  CallResult StartAndWait(std::string_view program, std::string_view tail,
                          const Environment& environment, int* exit_status) override {
    std::string name(program);
    // The interpreter finds its command text after its own quoted name.
    std::string command_line = "\"" + name + "\"";
    if (std::string_view text = CommandTailText(tail); !text.empty()) {
      command_line.append(" ").append(text);
    }
    std::string block = ChildEnvironmentBlock(environment);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // No search: the name is taken as it stands. The child inherits the
    // console and the standard handles.
    if (CreateProcessA(name.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, block.data(),
                       nullptr, &startup, &child) == 0) {
      return CallResultFromLastError(GetLastError());
    }
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    *exit_status = GetExitCodeProcess(child.hProcess, &code) != 0 ? static_cast<int>(code) : -1;
    CloseHandle(child.hProcess);
    return CallResult::Ok();
  }
};

}  // namespace

// Program names from the environment reach the file functions in the OEM code
// page, as the names of the files the run reads do.
std::unique_ptr<ProcessStarter> OpenPlatformProcessStarter(const Environment& /*environment*/) {
  SetFileApisToOEM();
  return std::make_unique<Win32ProcessStarter>();
}
