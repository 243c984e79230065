#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/command_tail.h"
#include "dos/dos_names.h"
#include "platform/errno_posix.h"
#include "platform/process.h"
#include "platform/spawn_posix.h"

namespace {

// The interpreter's arguments: "/C" and the command text as one argument each,
// so that the text reaches it exactly, blanks and all.
std::vector<std::string> Arguments(std::string_view program, std::string_view tail) {
  std::vector<std::string> arguments{std::string(program)};
  std::string_view text = CommandTailText(tail);
  if (text.starts_with("/C ")) {
    arguments.emplace_back("/C");
    arguments.emplace_back(text.substr(3));
  } else if (!text.empty()) {
    arguments.emplace_back(text);
  }
  return arguments;
}

// A missing program file is told apart from a missing directory on its way,
// as the DOS loader does.
bool DirectoryExists(const std::string& path) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  std::error_code error;
  return std::filesystem::is_directory(directory.empty() ? "." : directory, error);
}

class PosixProcessStarter : public ProcessStarter {
 public:
  explicit PosixProcessStarter(Environment environment) : environment_(std::move(environment)) {}

  CallResult StartAndWait(std::string_view program, std::string_view tail,
                          const Environment& environment, int* exit_status) override {
    std::string path(program);
    if (IsDosPath(program)) {
      HostName host = ResolveDosName(program, environment_);
      if (!host.status.Succeeded()) {
        return host.status;
      }
      path = host.path;
    }

    pid_t pid = 0;
    // No PATH search: the name is taken as it stands, relative to the current
    // directory when it is relative.
    int err = SpawnProgram(path, Arguments(program, tail), environment, {}, &pid);
    if (err != 0) {
      if (err == ENOENT && !DirectoryExists(path)) {
        return CallResult::System(DosCode::kPathNotFound);
      }
      return CallResultFromErrno(err);
    }
    *exit_status = WaitForChild(pid);
    return CallResult::Ok();
  }

 private:
  Environment environment_;
};

}  // namespace

std::unique_ptr<ProcessStarter> OpenPlatformProcessStarter(const Environment& environment) {
  return std::make_unique<PosixProcessStarter>(environment);
}
