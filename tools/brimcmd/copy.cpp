#include "tools/brimcmd/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/descriptors_posix.h"
#include "platform/open_beneath_posix.h"

namespace {

// Where the copy goes: the null device, the command's output, the
// interpreter's standard error, or a file.
enum class Sink { kNull, kOutput, kError, kFile };

// The names of one copy: as written, and the host paths they lead to.
struct CopyNames {
  std::string source;
  std::string from;
  // The directory that `from` is opened beneath (see OpenBeneath).
  std::string from_root;
  std::string destination;
  std::string target;
  // The directory that `target` is replaced beneath.
  std::string target_root;
  Sink sink = Sink::kFile;
};

// Only a plain file is copied, or the null device, which gives nothing: a
// FIFO would hold the copy until a writer came, and a device such as
// /dev/zero would fill the disk.
std::optional<Failure> SourceRefusal(const struct stat& st, const CopyNames& names) {
  if (S_ISDIR(st.st_mode)) {
    return Refusal("Cannot copy a directory", names.source, names.from);
  }
  if (!S_ISREG(st.st_mode) && !IsNullDevice(names.source)) {
    return Refusal("Cannot copy what is not a file", names.source, names.from);
  }
  return std::nullopt;
}

std::optional<Failure> DestinationRefusal(Replacing how, const CopyNames& names) {
  if (how == Replacing::kReadOnly) {
    // A read-only file is kept, as DOS keeps it.
    return Refusal("Access denied", names.destination, names.target);
  }
  if (how == Replacing::kNotAFile) {
    return Refusal("Cannot replace what is not a file", names.destination, names.target);
  }
  return std::nullopt;
}

Failure TransferFailure(int err, bool reading, const CopyNames& names) {
  return reading ? HostError("Cannot read", names.source, names.from, err)
                 : HostError("Cannot write", names.destination, names.target, err);
}

// Opened without waiting, then judged by what was opened, not by the name.
// It stays non-blocking: a regular file never waits anyway, and one that
// would, such as /proc/kmsg, fails at once instead of holding the copy up
// for ever. It is opened beneath its drive's directory, so that a link put
// on the way since the lookup cannot lead out of the drive.
Outcome Copy(const CopyNames& names, int out) {
  Descriptor in(OpenBeneath(names.from_root, names.from, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0) {
    return Outcome::Failed(HostError("Cannot read", names.source, names.from, errno));
  }
  if (std::optional<Failure> refused = SourceRefusal(st, names)) {
    return Outcome::Failed(*refused);
  }
  bool reading = false;
  int err = 0;
  if (names.sink == Sink::kFile) {
    Replacement done = ReplaceFileBeneath(names.target_root, names.target,
                                          [&](int fd) { return Transfer(in.Get(), fd, &reading); });
    if (std::optional<Failure> refused = DestinationRefusal(done.how, names)) {
      return Outcome::Failed(*refused);
    }
    if (done.no_temporary) {
      return Outcome::Failed(HostError("Cannot write to the directory of", names.destination,
                                       names.target, done.error));
    }
    err = done.error;
  } else if (names.sink == Sink::kOutput || names.sink == Sink::kError) {
    err = Transfer(in.Get(), names.sink == Sink::kOutput ? out : STDERR_FILENO, &reading);
  } else {
    Descriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    err = null.Get() < 0 ? errno : Transfer(in.Get(), null.Get(), &reading);
  }
  if (err != 0) {
    return Outcome::Failed(TransferFailure(err, reading, names));
  }
  WriteAll(out, "        1 file(s) copied.\n");
  return {};
}

// Takes the host path and drive directory that the lookup of `name` found;
// why not, when it found none.
std::optional<Failure> Take(const HostName& found, std::string_view name, std::string& path,
                            std::string& root) {
  if (!found.status.Succeeded()) {
    return Refusal(LookupFailure(found.status), name);
  }
  path = found.path;
  root = found.root;
  return std::nullopt;
}

}  // namespace

BuiltinPlan PlanCopy(std::string_view source, std::string_view destination, Names& names) {
  BuiltinPlan plan;
  CopyNames copy{std::string(source), {}, {}, std::string(destination), {}, {}};
  if ((plan.failure = Take(names.File(source), source, copy.from, copy.from_root))) {
    return plan;
  }
  plan.paths.push_back(copy.from);
  struct stat from_st {};
  if (::stat(copy.from.c_str(), &from_st) != 0) {
    plan.failure = HostError("Cannot read", source, copy.from, errno);
    return plan;
  }
  if ((plan.failure = SourceRefusal(from_st, copy))) {
    return plan;
  }

  if ((plan.failure =
           Take(names.NewFile(destination), destination, copy.target, copy.target_root))) {
    return plan;
  }
  // The destination itself is looked at, never what a link there leads to:
  // a link is replaced by the new file like any other name, so no link
  // planted in an area can make the copy write outside it. Only a name that
  // says it is a directory ("C:", "C:\", "C:\MSGS\") follows a link there.
  struct stat to_st {};
  bool directory_form =
      IsDriveAlone(destination) || destination.ends_with('\\') || destination.ends_with('/');
  int found =
      directory_form ? ::stat(copy.target.c_str(), &to_st) : ::lstat(copy.target.c_str(), &to_st);
  if (found == 0 && S_ISDIR(to_st.st_mode)) {
    HostName in =
        names.NewFileIn(destination, std::filesystem::path(copy.from).filename().string());
    if ((plan.failure = Take(in, destination, copy.target, copy.target_root))) {
      return plan;
    }
  }
  plan.paths.push_back(copy.target);
  if (IsNullDevice(destination)) {
    copy.sink = Sink::kNull;
  } else if (copy.target == "/dev/stdout") {
    copy.sink = Sink::kOutput;
  } else if (copy.target == "/dev/stderr") {
    // Links to where the streams go, which are never to be replaced.
    copy.sink = Sink::kError;
  } else {
    if (::lstat(copy.target.c_str(), &to_st) == 0 && to_st.st_dev == from_st.st_dev &&
        to_st.st_ino == from_st.st_ino) {
      plan.failure = Refusal("File cannot be copied onto itself", destination, copy.target);
      return plan;
    }
    if ((plan.failure = DestinationRefusal(HowReplaced(copy.target), copy))) {
      return plan;
    }
  }
  plan.action = [copy](Session& /*session*/, int out) { return Copy(copy, out); };
  return plan;
}
