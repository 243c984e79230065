/*
 * Carries out the interpreter's built-in commands in two steps. FindBuiltin picks an entry by
 * name, and its plan function checks the words, looks up host paths through Names and returns
 * either a refusal or an action. The action runs later, so it captures what it needs by value, and
 * it is there that the session, the current directory or the disk changes. As the disk may have
 * changed since the lookup, actions on files enter or open them beneath the drive's root and
 * report their own failures.
 */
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
#include <variant>

#include "dos/ascii_case.h"
#include "platform/descriptors_posix.h"
#include "platform/open_beneath_posix.h"
#include "tools/brimcmd/copy.h"

namespace {

std::string_view TrimBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return {};
  }
  // Neither search can fail here, as a character that is no blank was found. For "  on " start is
  // 2 and the last is 3, so 2 characters are kept.
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// A refusal has no action, so whoever runs a plan must look at `failure` first. The paths may
// still be given, to tell what the command was about.
BuiltinPlan Refused(Failure why, std::vector<std::string> paths = {}) {
  return {std::move(paths), nullptr, std::move(why)};
}

BuiltinPlan Acts(std::vector<std::string> paths, Action action) {
  return {std::move(paths), std::move(action), std::nullopt};
}

BuiltinPlan SyntaxError() {
  return Refused(Refusal("The syntax of the command is incorrect."));
}

// The host file a command's one name leads to, or the plan of its refusal.
std::variant<HostName, BuiltinPlan> OneFile(const Command& command, Names& names) {
  // The command's own name is the first word, so one operand makes two words.
  if (command.words.size() != 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  HostName host = names.File(name);
  if (!host.status.Succeeded()) {
    return Refused(Refusal(LookupFailure(host.status), name));
  }
  return host;
}

BuiltinPlan Copy(const Command& command, Names& names) {
  if (command.words.size() != 3) {
    return SyntaxError();
  }
  return PlanCopy(command.words[1], command.words[2], names);
}

BuiltinPlan Echo(const Command& command, Names& /*names*/) {
  return Acts({}, [text = command.text](Session& session, int out) {
    // The trimmed text only decides what is meant: " on " switches echo on, but any other text is
    // written with its blanks as they were. The echo state is read when the action runs, not when
    // it is planned.
    std::string_view trimmed = TrimBlanks(text);
    std::string upper = AsciiUpper(trimmed);
    if (trimmed.empty()) {
      WriteAll(out, session.echo ? "ECHO is on.\n" : "ECHO is off.\n");
    } else if (upper == "ON" || upper == "OFF") {
      session.echo = upper == "ON";
    } else {
      WriteAll(out, text + "\n");
    }
    return Outcome{};
  });
}

BuiltinPlan Remark(const Command& /*command*/, Names& /*names*/) {
  return Acts({}, [](Session& /*session*/, int /*out*/) { return Outcome{}; });
}

BuiltinPlan Exit(const Command& command, Names& /*names*/) {
  int status = 0;
  if (command.words.size() > 1) {
    const std::string& word = command.words[1];
    // from_chars accepts a number followed by other characters, so "12abc" gives 12. A word
    // without a leading number, or with one too large for an int, gives 0.
    if (std::from_chars(word.data(), word.data() + word.size(), status).ec != std::errc()) {
      status = 0;
    }
  }
  return Acts({}, [status](Session& session, int /*out*/) {
    session.exit_status = status;
    return Outcome{status, std::nullopt};
  });
}

// Makes the directory `path` current, entered beneath `root` (see HostName)
// so that a link put on the way since the lookup cannot lead out of the drive.
bool Enter(const std::string& root, const std::string& path) {
  // O_PATH is enough for fchdir and needs no read permission on the directory; O_DIRECTORY refuses
  // a file.
  Descriptor directory(OpenBeneath(root, path, O_PATH | O_DIRECTORY));
  return directory.Get() >= 0 && ::fchdir(directory.Get()) == 0;
}

BuiltinPlan ChangeDirectory(const Command& command, Names& names) {
  if (command.words.size() == 1) {
    return Acts({}, [](Session& /*session*/, int out) {
      std::error_code error;
      WriteAll(out, std::filesystem::current_path(error).string() + "\n");
      return Outcome{};
    });
  }
  if (command.words.size() > 2) {
    return SyntaxError();
  }
  const std::string& name = command.words[1];
  HostName host = names.File(name);
  if (!host.status.Succeeded()) {
    return Refused(Refusal("Invalid directory", name));
  }
  return Acts({host.path}, [name, host](Session& /*session*/, int /*out*/) {
    return Enter(host.root, host.path)
               ? Outcome{}
               : Outcome::Failed(Refusal("Invalid directory", name, host.path));
  });
}

// There is one current directory, not one per drive: a directory on the drive
// stays current, as DOS keeps the drive's own; else the drive's root becomes it.
BuiltinPlan ChangeDrive(const Command& command, Names& names) {
  if (command.words.size() > 1) {
    return SyntaxError();
  }
  HostName root = names.File(command.words.front());
  if (!root.status.Succeeded()) {
    return Refused(Refusal("Invalid drive"));
  }
  return Acts({root.path}, [root](Session& /*session*/, int /*out*/) {
    std::error_code error;
    // The system reports the current directory with links resolved, so the root is made canonical
    // too before they are compared.
    std::filesystem::path current = std::filesystem::current_path(error);
    std::filesystem::path top = std::filesystem::canonical(root.path, error);
    // Whole path elements are compared: with the root /srv/c, /srv/c/games stays current but
    // /srv/cd does not. The canonical call resets `error`, yet a failed current_path is still
    // noticed, since its empty path cannot begin with the root.
    if (!error &&
        std::mismatch(top.begin(), top.end(), current.begin(), current.end()).first == top.end()) {
      return Outcome{};
    }
    return Enter(root.root, root.path) ? Outcome{}
                                       : Outcome::Failed(Refusal("Invalid drive", root.path));
  });
}

BuiltinPlan Delete(const Command& command, Names& names) {
  // Tested before the lookup, so that the null device is refused by name and never reaches the
  // removal.
  if (command.words.size() == 2 && IsNullDevice(command.words[1])) {
    return Refused(Refusal("Access denied", command.words[1]));
  }
  auto file = OneFile(command, names);
  if (auto* refused = std::get_if<BuiltinPlan>(&file)) {
    return std::move(*refused);
  }
  const std::string& name = command.words[1];
  const HostName& host = std::get<HostName>(file);
  struct stat st {};
  // If stat fails the plan goes ahead, and the removal reports the error when the action runs.
  if (::stat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Refused(Refusal("Cannot delete a directory", name, host.path), {host.path});
  }
  return Acts({host.path}, [name, host](Session& /*session*/, int /*out*/) {
    int err = RemoveFileBeneath(host.root, host.path);
    return err == 0 ? Outcome{} : Outcome::Failed(HostError("Cannot delete", name, host.path, err));
  });
}

BuiltinPlan Type(const Command& command, Names& names) {
  auto file = OneFile(command, names);
  if (auto* refused = std::get_if<BuiltinPlan>(&file)) {
    return std::move(*refused);
  }
  const std::string& name = command.words[1];
  const HostName& host = std::get<HostName>(file);
  // `host` refers into the local `file`, which is gone when the action runs, so the lambda's own
  // copy is needed.
  return Acts({host.path}, [name, host](Session& /*session*/, int out) {
    // Opened beneath the drive's directory, so that a link put on the way
    // since the lookup cannot lead the read out of the drive.
    Descriptor in(OpenBeneath(host.root, host.path, O_RDONLY));
    if (in.Get() < 0) {
      return Outcome::Failed(HostError("Cannot read", name, host.path, errno));
    }
    // Tells which side of the transfer failed, because only a failed read is reported.
    bool reading = false;
    int err = Transfer(in.Get(), out, &reading);
    // Output that cannot be written, a pipe whose reader has gone, is
    // no failure of the file.
    return err != 0 && reading ? Outcome::Failed(HostError("Cannot read", name, host.path, err))
                               : Outcome{};
  });
}

constexpr std::array<BuiltinCommand, 9> kBuiltins = {{
    {"COPY", Copy},
    {"ECHO", Echo},
    {"REM", Remark},
    {"EXIT", Exit, true},
    {"CD", ChangeDirectory, true},
    {"CHDIR", ChangeDirectory, true},
    {"DEL", Delete},
    {"ERASE", Delete},
    {"TYPE", Type},
}};

// Kept out of the table because its name is only a pattern: "C:" would not equal "X:".
constexpr BuiltinCommand kDrive = {"X:", ChangeDrive, true};

}  // namespace

// The result points to a constant that lasts as long as the program, so callers may keep it and
// must not free it.
const BuiltinCommand* FindBuiltin(std::string_view name) {
  if (IsDriveAlone(name)) {
    return &kDrive;
  }
  std::string upper = AsciiUpper(name);
  for (const BuiltinCommand& builtin : kBuiltins) {
    if (upper == builtin.name) {
      return &builtin;
    }
  }
  return nullptr;
}
