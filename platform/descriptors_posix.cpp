#include "platform/descriptors_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/signals_posix.h"

namespace {

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The named new file that a signal must remove; read by the handler, so a
// plain buffer with a flag set only once the buffer holds the whole path.
char pending_path[PATH_MAX];
volatile std::sig_atomic_t pending = 0;
std::array<struct sigaction, kEndSignals.size()> previous{};

extern "C" void RemovePendingAndEnd(int signal_number) {
  if (pending != 0) {
    ::unlink(pending_path);
  }
  EndAsByDefault(signal_number);
}

// Guards `path` against the end signals until Unguard; false when it is too
// long to keep.
bool Guard(const std::string& path) {
  if (path.size() >= sizeof pending_path) {
    return false;
  }
  std::memcpy(pending_path, path.c_str(), path.size() + 1);
  pending = 1;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], nullptr, &previous[i]);
    // An ignored signal ends nothing, so leaves nothing to remove.
    if (previous[i].sa_handler != SIG_IGN) {
      SetSignalAction(kEndSignals[i], RemovePendingAndEnd);
    }
  }
  return true;
}

void Unguard() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &previous[i], nullptr);
  }
  pending = 0;
}

// A named new file is ".brim-" and six of these.
constexpr std::string_view kNamePrefix = ".brim-";
constexpr std::size_t kNameLength = 6;
constexpr std::string_view kNameLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string FreshName(const std::string& directory) {
  static std::mt19937 random{std::random_device{}()};
  std::string name = directory + "/" + std::string(kNamePrefix);
  for (std::size_t i = 0; i < kNameLength; ++i) {
    name += kNameLetters[random() % kNameLetters.size()];
  }
  return name;
}

bool IsNewFileName(std::string_view name) {
  return name.size() == kNamePrefix.size() + kNameLength && name.starts_with(kNamePrefix) &&
         name.find_first_not_of(kNameLetters, kNamePrefix.size()) == std::string_view::npos;
}

// Removes the named new files that SIGKILL, or a crash, left in `directory`.
// Only a regular file of the exact pattern, of this user, and an hour old: a
// file of another user or a copy still being written is left alone.
void RemoveLeftovers(const std::string& directory) {
  DIR* entries = ::opendir(directory.c_str());
  if (entries == nullptr) {
    return;
  }
  std::time_t stale = std::time(nullptr) - 3600;
  while (const dirent* entry = ::readdir(entries)) {
    struct stat st {};
    if (IsNewFileName(entry->d_name) &&
        ::fstatat(::dirfd(entries), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < stale) {
      ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// Writes a character device or a FIFO in place. Opened without waiting, so
// that a FIFO without a reader fails at once, and judged by what was opened.
int WriteInPlace(const std::string& target, const std::function<int(int fd)>& fill) {
  Descriptor out(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (out.Get() < 0 || ::fstat(out.Get(), &st) != 0) {
    return errno;
  }
  if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    return EINVAL;
  }
  // Writes wait again: a FIFO's reader takes its time, as with cp.
  int flags = ::fcntl(out.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(out.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return errno;
  }
  return fill(out.Get());
}

// A new file written beside `target`, to take its place: unnamed while it is
// written where the file system allows (O_TMPFILE), so that no interrupt,
// SIGKILL included, can leave it behind but in the window of the link and
// rename that put it in place; else under a hidden name of its own. While it
// has a name, a break, quit, hang-up or termination signal removes it before
// the process ends by the signal. One at a time per process.
class NewFile {
 public:
  // Fd() is negative, with errno set, when the file cannot be made.
  NewFile(const std::string& target, mode_t mode);
  // Removes a named file that was not put in place.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& Directory() const { return directory_; }

  // Flushes the file to the disk and renames it over the target. Gives 0, or
  // the errno of the step that failed.
  int Commit();

 private:
  std::string target_;
  std::string directory_;
  std::string named_;  // the file's path while it has one
  int fd_ = -1;
};

NewFile::NewFile(const std::string& target, mode_t mode) : target_(target) {
  std::filesystem::path directory = std::filesystem::path(target).parent_path();
  directory_ = directory.empty() ? "." : directory.string();
  // Naming the unnamed file later goes through /proc; without it, the
  // file is named from the start.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      return;
    }
  }
  // Guarded before it exists, so that no moment is left in which a signal
  // could end the process with the file made and not yet removable.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = FreshName(directory_);
    if (!Guard(name)) {
      errno = ENAMETOOLONG;
      return;
    }
    fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      named_ = name;
      return;
    }
    int err = errno;
    Unguard();
    errno = err;
    if (err != EEXIST) {
      return;
    }
  }
}

NewFile::~NewFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!named_.empty()) {
    ::unlink(named_.c_str());
    Unguard();
  }
}

int NewFile::Commit() {
  // The contents reach the disk before the rename: else a crash soon after it
  // could leave the name on an empty or partly written file.
  if (::fsync(fd_) != 0) {
    return errno;
  }
  if (named_.empty()) {
    // The name is made only now, so that the window in which SIGKILL could
    // leave it behind is this one link and the rename after it.
    std::string proc_path = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; named_.empty(); ++attempt) {
      std::string name = FreshName(directory_);
      if (!Guard(name)) {
        return ENAMETOOLONG;
      }
      if (::linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = name;
      } else {
        int err = errno;
        Unguard();
        if (err != EEXIST || attempt == 100) {
          return err;
        }
      }
    }
  }
  // Nothing between the link and the rename, not even the close: the file
  // is on the disk already, and the destructor closes it.
  if (::rename(named_.c_str(), target_.c_str()) != 0) {
    return errno;
  }
  named_.clear();
  Unguard();
  return 0;
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int Transfer(int in, int out, bool* reading) {
  std::array<char, 65536> buffer{};
  while (true) {
    ssize_t count = ::read(in, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      *reading = true;
      return errno;
    }
    if (count == 0) {
      return 0;
    }
    if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
      *reading = false;
      return errno;
    }
  }
}

Replacing HowReplaced(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    return Replacing::kReplaced;
  }
  if (S_ISLNK(st.st_mode)) {
    // The link itself is replaced; what it leads to only decides whether the
    // name is one to replace at all: /dev/stdout is not.
    struct stat led {};
    bool file_or_nothing =
        ::stat(target.c_str(), &led) != 0 || S_ISREG(led.st_mode) || S_ISDIR(led.st_mode);
    return file_or_nothing ? Replacing::kReplaced : Replacing::kNotAFile;
  }
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    return Replacing::kNotAFile;
  }
  if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return Replacing::kReadOnly;
  }
  return S_ISREG(st.st_mode) ? Replacing::kReplaced : Replacing::kWrittenInPlace;
}

Replacement ReplaceFile(const std::string& target, const std::function<int(int fd)>& fill) {
  Replacing how = HowReplaced(target);
  if (how == Replacing::kWrittenInPlace) {
    return {WriteInPlace(target, fill), how};
  }
  if (how == Replacing::kReadOnly) {
    return {EACCES, how};
  }
  struct stat old {};
  bool found = ::lstat(target.c_str(), &old) == 0;
  if (how == Replacing::kNotAFile) {
    return {found && S_ISDIR(old.st_mode) ? EISDIR : EINVAL, how};
  }
  // What stands at the name itself: a link there is replaced like any other
  // name, and what it leads to is neither written nor looked at.
  bool exists = found && !S_ISLNK(old.st_mode);
  mode_t mode = exists ? old.st_mode & 07777 : NewFileMode();
  NewFile out(target, mode);
  if (out.Fd() < 0) {
    return {errno, how, true};
  }
  int err = fill(out.Fd());
  // The mode given at creation went through the umask.
  if (err == 0 && ::fchmod(out.Fd(), mode) != 0) {
    err = errno;
  }
  if (err == 0 && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only a privileged process can give the file back to its owner; the
    // contents matter more than the owner, so a refusal is no failure.
    static_cast<void>(::fchown(out.Fd(), old.st_uid, old.st_gid));
  }
  if (err == 0) {
    err = out.Commit();
  }
  if (err == 0) {
    RemoveLeftovers(out.Directory());
  }
  // The directory is not flushed: that would only make the rename itself
  // last, while a crash before the file system commits it leaves the old file,
  // whole, which is as good. It cost about a tenth of every copy.
  return {err, how};
}
