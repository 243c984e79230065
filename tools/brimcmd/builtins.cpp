#include "tools/brimcmd/builtins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>

#include "dos/ascii_case.h"
#include "platform/descriptors_posix.h"
#include "tools/brimcmd/copy.h"
#include "tools/brimcmd/names.h"
#include "tools/brimcmd/output.h"

namespace {

std::string_view TrimBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return {};
  }
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

int SyntaxError() {
  return Fail("The syntax of the command is incorrect.");
}

int Copy(const Command& command, Session& session, int out) {
  if (command.words.size() != 3) {
    return SyntaxError();
  }
  return CopyOneFile(command.words[1], command.words[2], session, out);
}

int Echo(const Command& command, Session& session, int out) {
  if (session.dry_run) {
    return 0;
  }
  std::string_view text = TrimBlanks(command.text);
  std::string upper = AsciiUpper(text);
  if (text.empty()) {
    WriteAll(out, session.echo ? "ECHO is on.\n" : "ECHO is off.\n");
  } else if (upper == "ON" || upper == "OFF") {
    session.echo = upper == "ON";
  } else {
    WriteAll(out, command.text + "\n");
  }
  return 0;
}

int Remark(const Command& /*command*/, Session& /*session*/, int /*out*/) {
  return 0;
}

int Exit(const Command& command, Session& session, int /*out*/) {
  int status = 0;
  if (command.words.size() > 1) {
    const std::string& word = command.words[1];
    if (std::from_chars(word.data(), word.data() + word.size(), status).ec != std::errc()) {
      status = 0;
    }
  }
  session.exit_status = status;
  return status;
}

int ChangeDirectory(const Command& command, Session& session, int out) {
  if (command.words.size() == 1) {
    std::error_code error;
    WriteAll(out, std::filesystem::current_path(error).string() + "\n");
    return 0;
  }
  if (command.words.size() > 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  HostName host = HostFile(name, session.environment, false, CaseChoicesOf(session.trace));
  if (host.status.Succeeded()) {
    TraceWord(session.trace, host.path);
  }
  if (!host.status.Succeeded() || ::chdir(host.path.c_str()) != 0) {
    return Fail("Invalid directory", name);
  }
  return 0;
}

// There is one current directory, not one per drive: a directory on the drive
// stays current, as DOS keeps the drive's own; else the drive's root becomes it.
int ChangeDrive(const Command& command, Session& session, int /*out*/) {
  if (command.words.size() > 1) {
    return SyntaxError();
  }
  HostName root =
      ResolveDosName(command.words.front(), session.environment, CaseChoicesOf(session.trace));
  if (!root.status.Succeeded()) {
    return Fail("Invalid drive");
  }
  TraceWord(session.trace, root.path);
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  std::filesystem::path top = std::filesystem::canonical(root.path, error);
  if (!error &&
      std::mismatch(top.begin(), top.end(), current.begin(), current.end()).first == top.end()) {
    return 0;
  }
  if (::chdir(root.path.c_str()) != 0) {
    return Fail("Invalid drive");
  }
  return 0;
}

int Delete(const Command& command, Session& session, int /*out*/) {
  if (command.words.size() != 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  if (IsNullDevice(name)) {
    return Fail("Access denied", name);
  }
  HostName host = HostFile(name, session.environment, false, CaseChoicesOf(session.trace));
  if (!host.status.Succeeded()) {
    return Fail(LookupFailure(host.status), name);
  }
  TraceWord(session.trace, host.path);
  struct stat st {};
  if (::stat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Fail("Cannot delete a directory", name);
  }
  if (session.dry_run) {
    return 0;
  }
  if (::unlink(host.path.c_str()) != 0) {
    return FailErrno("Cannot delete", name, errno);
  }
  return 0;
}

int Type(const Command& command, Session& session, int out) {
  if (command.words.size() != 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  HostName host = HostFile(name, session.environment, false, CaseChoicesOf(session.trace));
  if (!host.status.Succeeded()) {
    return Fail(LookupFailure(host.status), name);
  }
  TraceWord(session.trace, host.path);
  if (session.dry_run) {
    return 0;
  }
  int in = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    return FailErrno("Cannot read", name, errno);
  }
  bool reading = false;
  int err = Transfer(in, out, &reading);
  ::close(in);
  // Output that cannot be written, a pipe whose reader has gone, is no
  // failure of the file.
  return err != 0 && reading ? FailErrno("Cannot read", name, err) : 0;
}

struct NamedBuiltin {
  std::string_view name;
  Builtin run;
};

constexpr std::array<NamedBuiltin, 9> kBuiltins = {{
    {"COPY", Copy},
    {"ECHO", Echo},
    {"REM", Remark},
    {"EXIT", Exit},
    {"CD", ChangeDirectory},
    {"CHDIR", ChangeDirectory},
    {"DEL", Delete},
    {"ERASE", Delete},
    {"TYPE", Type},
}};

}  // namespace

Builtin FindBuiltin(std::string_view name) {
  if (IsDriveAlone(name)) {
    return ChangeDrive;
  }
  std::string upper = AsciiUpper(name);
  for (const NamedBuiltin& builtin : kBuiltins) {
    if (upper == builtin.name) {
      return builtin.run;
    }
  }
  return nullptr;
}
