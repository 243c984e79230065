#include "tools/brimcmd/builtins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/brimcmd/copy.h"
#include "tools/brimcmd/names.h"
#include "tools/brimcmd/output.h"

namespace {

constexpr int kFailed = 1;

constexpr std::array<std::string_view, 9> kNames = {
    "COPY", "ECHO", "REM", "EXIT", "CD", "CHDIR", "DEL", "ERASE", "TYPE",
};

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

std::string_view TrimBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return {};
  }
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

int SyntaxError() {
  Complain("The syntax of the command is incorrect.");
  return kFailed;
}

int Echo(const Command& command, Session& session, int out) {
  std::string_view text = TrimBlanks(command.text);
  std::string upper = Upper(text);
  if (text.empty()) {
    WriteAll(out, session.echo ? "ECHO is on.\n" : "ECHO is off.\n");
  } else if (upper == "ON" || upper == "OFF") {
    session.echo = upper == "ON";
  } else {
    WriteAll(out, command.text + "\n");
  }
  return 0;
}

int Exit(const Command& command, Session& session) {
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
  HostName host = HostFile(name, session.environment, false);
  if (!host.status.ok() || ::chdir(host.path.c_str()) != 0) {
    Complain("Invalid directory", name);
    return kFailed;
  }
  return 0;
}

bool IsDriveWord(std::string_view word) {
  return word.size() == 2 && std::isalpha(static_cast<unsigned char>(word[0])) != 0 &&
         word[1] == ':';
}

// There is one current directory, not one per drive: a directory on the drive
// stays current, as DOS keeps the drive's own; else the drive's root becomes it.
int ChangeDrive(const Command& command, Session& session) {
  if (command.words.size() > 1) {
    return SyntaxError();
  }
  HostName root = ResolveDosName(command.words.front(), session.environment);
  if (!root.status.ok()) {
    Complain("Invalid drive");
    return kFailed;
  }
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  std::filesystem::path top = std::filesystem::canonical(root.path, error);
  if (!error &&
      std::mismatch(top.begin(), top.end(), current.begin(), current.end()).first == top.end()) {
    return 0;
  }
  if (::chdir(root.path.c_str()) != 0) {
    Complain("Invalid drive");
    return kFailed;
  }
  return 0;
}

int Delete(const Command& command, Session& session) {
  if (command.words.size() != 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  if (IsNullDevice(name)) {
    Complain("Access denied", name);
    return kFailed;
  }
  HostName host = HostFile(name, session.environment, false);
  if (!host.status.ok()) {
    Complain(LookupFailure(host.status), name);
    return kFailed;
  }
  struct stat st {};
  if (::stat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Complain("Cannot delete a directory", name);
    return kFailed;
  }
  if (::unlink(host.path.c_str()) != 0) {
    Complain(std::string("Cannot delete ") + name + ": " + std::strerror(errno));
    return kFailed;
  }
  return 0;
}

int Type(const Command& command, Session& session, int out) {
  if (command.words.size() != 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  HostName host = HostFile(name, session.environment, false);
  if (!host.status.ok()) {
    Complain(LookupFailure(host.status), name);
    return kFailed;
  }
  int in = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Complain(std::string("Cannot read ") + name + ": " + std::strerror(errno));
    return kFailed;
  }
  std::array<char, 65536> buffer{};
  int status = 0;
  while (true) {
    ssize_t count = ::read(in, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      Complain(std::string("Cannot read ") + name + ": " + std::strerror(errno));
      status = kFailed;
    }
    if (count <= 0 ||
        !WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
      break;
    }
  }
  ::close(in);
  return status;
}

}  // namespace

bool IsBuiltin(std::string_view name) {
  if (IsDriveWord(name)) {
    return true;
  }
  std::string upper = Upper(name);
  for (std::string_view known : kNames) {
    if (upper == known) {
      return true;
    }
  }
  return false;
}

int RunBuiltin(const Command& command, Session& session, int out) {
  std::string name = Upper(command.words.front());
  if (name == "COPY") {
    if (command.words.size() != 3) {
      return SyntaxError();
    }
    return CopyOneFile(command.words[1], command.words[2], session.environment, out);
  }
  if (name == "ECHO") {
    return Echo(command, session, out);
  }
  if (name == "EXIT") {
    return Exit(command, session);
  }
  if (name == "CD" || name == "CHDIR") {
    return ChangeDirectory(command, session, out);
  }
  if (name == "DEL" || name == "ERASE") {
    return Delete(command, session);
  }
  if (IsDriveWord(name)) {
    return ChangeDrive(command, session);
  }
  if (name == "TYPE") {
    return Type(command, session, out);
  }
  return 0;  // REM
}
