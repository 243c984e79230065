#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errno_posix.h"
#include "platform/process.h"

namespace {

constexpr int kPathNotFound = 3;

bool IsDosStyle(std::string_view name) {
  bool drive =
      name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) != 0 && name[1] == ':';
  return drive || name.find('\\') != std::string_view::npos;
}

// The text between the count byte and the carriage return. The count is not
// trusted: a long text saturates it.
std::string_view TailText(std::string_view tail) {
  if (tail.ends_with('\0')) {
    tail.remove_suffix(1);
  }
  if (tail.ends_with('\r')) {
    tail.remove_suffix(1);
  }
  if (!tail.empty()) {
    tail.remove_prefix(1);
  }
  return tail;
}

// The interpreter's arguments: "/C" and the command text as one argument each,
// so that the text reaches it exactly, blanks and all.
std::vector<std::string> Arguments(std::string_view program, std::string_view tail) {
  std::vector<std::string> arguments{std::string(program)};
  std::string_view text = TailText(tail);
  if (text.starts_with("/C ")) {
    arguments.emplace_back("/C");
    arguments.emplace_back(text.substr(3));
  } else if (!text.empty()) {
    arguments.emplace_back(text);
  }
  return arguments;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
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
                          const Environment& environment) override {
    std::string path(program);
    if (IsDosStyle(program)) {
      HostName host = ResolveDosName(program, environment_);
      if (!host.status.ok()) {
        return host.status;
      }
      path = host.path;
    }

    std::vector<std::string> arguments = Arguments(program, tail);
    std::vector<std::string> entries = environment;
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(entries);

    pid_t pid = 0;
    // No PATH search: the name is taken as it stands, relative to the current
    // directory when it is relative.
    int err = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (err != 0) {
      if (err == ENOENT && !DirectoryExists(path)) {
        return CallResult::System(kPathNotFound);
      }
      return CallResultFromErrno(err);
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return CallResult::Ok();
  }

 private:
  Environment environment_;
};

}  // namespace

std::unique_ptr<ProcessStarter> OpenPlatformProcessStarter(const Environment& environment) {
  return std::make_unique<PosixProcessStarter>(environment);
}
