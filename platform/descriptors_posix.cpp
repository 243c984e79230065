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

#include "platform/open_beneath_posix.h"
#include "platform/signals_posix.h"

namespace {

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The named new file that a signal must remove, by its name in the directory
// open as pending_directory; read by the handler, so a plain buffer with a
// flag set only once the buffer holds the whole name.
char pending_name[NAME_MAX + 1];
volatile std::sig_atomic_t pending_directory = -1;
volatile std::sig_atomic_t pending = 0;
std::array<struct sigaction, kEndSignals.size()> previous{};

extern "C" void RemovePendingAndEnd(int signal_number) {
  if (pending != 0) {
    ::unlinkat(pending_directory, pending_name, 0);
  }
  EndAsByDefault(signal_number);
}

// Guards the entry `name` of the open directory `directory` against the end
// signals until Unguard; false when the name is too long to keep.
bool Guard(int directory, const std::string& name) {
  if (name.size() >= sizeof pending_name) {
    return false;
  }
  std::memcpy(pending_name, name.c_str(), name.size() + 1);
  pending_directory = directory;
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

std::string FreshName() {
  static std::mt19937 random{std::random_device{}()};
  std::string name(kNamePrefix);
  for (std::size_t i = 0; i < kNameLength; ++i) {
    name += kNameLetters[random() % kNameLetters.size()];
  }
  return name;
}

bool IsNewFileName(std::string_view name) {
  return name.size() == kNamePrefix.size() + kNameLength && name.starts_with(kNamePrefix) &&
         name.find_first_not_of(kNameLetters, kNamePrefix.size()) == std::string_view::npos;
}

// Removes the named new files that SIGKILL, or a crash, left in the open
// `directory`. Only a regular file of the exact pattern, of this user, and an
// hour old: a file of another user or a copy still being written is left
// alone.
void RemoveLeftovers(int directory) {
  int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
  if (entries == nullptr) {
    if (listing >= 0) {
      ::close(listing);
    }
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
int WriteInPlace(int directory, const std::string& leaf, const std::function<int(int fd)>& fill) {
  Descriptor out(
      ::openat(directory, leaf.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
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

// A new file written beside the entry `leaf` of the open `directory`, to
// take its place: unnamed while it is
// written where the file system allows (O_TMPFILE), so that no interrupt,
// SIGKILL included, can leave it behind but in the window of the link and
// rename that put it in place; else under a hidden name of its own. While it
// has a name, a break, quit, hang-up or termination signal removes it before
// the process ends by the signal. One at a time per process.
class NewFile {
 public:
  // Fd() is negative, with errno set, when the file cannot be made.
  NewFile(int directory, const std::string& leaf, mode_t mode);
  // Removes a named file that was not put in place.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int Fd() const { return fd_; }

  // Flushes the file to the disk and renames it over the target. Gives 0, or
  // the errno of the step that failed.
  int Commit();

 private:
  int directory_;
  std::string leaf_;
  std::string named_;  // the file's name while it has one
  int fd_ = -1;
};

NewFile::NewFile(int directory, const std::string& leaf, mode_t mode)
    : directory_(directory), leaf_(leaf) {
  // Naming the unnamed file later goes through /proc; without it, the
  // file is named from the start.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      return;
    }
  }
  // Guarded before it exists, so that no moment is left in which a signal
  // could end the process with the file made and not yet removable.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = FreshName();
    if (!Guard(directory_, name)) {
      errno = ENAMETOOLONG;
      return;
    }
    fd_ = ::openat(directory_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                   mode);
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
    ::unlinkat(directory_, named_.c_str(), 0);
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
      std::string name = FreshName();
      if (!Guard(directory_, name)) {
        return ENAMETOOLONG;
      }
      if (::linkat(AT_FDCWD, proc_path.c_str(), directory_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
  if (::renameat(directory_, named_.c_str(), directory_, leaf_.c_str()) != 0) {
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

namespace {

// How ReplaceFile treats the entry `leaf` of the directory `directory` (an
// open one, or AT_FDCWD for a path).
Replacing HowReplacedAt(int directory, const std::string& leaf) {
  struct stat st {};
  if (::fstatat(directory, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return Replacing::kReplaced;
  }
  if (S_ISLNK(st.st_mode)) {
    // The link itself is replaced; what it leads to only decides whether the
    // name is one to replace at all: /dev/stdout is not.
    struct stat led {};
    bool file_or_nothing = ::fstatat(directory, leaf.c_str(), &led, 0) != 0 ||
                           S_ISREG(led.st_mode) || S_ISDIR(led.st_mode);
    return file_or_nothing ? Replacing::kReplaced : Replacing::kNotAFile;
  }
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    return Replacing::kNotAFile;
  }
  if ((st.st_mode & 0222) == 0 || ::faccessat(directory, leaf.c_str(), W_OK, AT_EACCESS) != 0) {
    return Replacing::kReadOnly;
  }
  return S_ISREG(st.st_mode) ? Replacing::kReplaced : Replacing::kWrittenInPlace;
}

Replacement ReplaceIn(int directory, const std::string& leaf,
                      const std::function<int(int fd)>& fill) {
  Replacing how = HowReplacedAt(directory, leaf);
  if (how == Replacing::kWrittenInPlace) {
    return {WriteInPlace(directory, leaf, fill), how};
  }
  if (how == Replacing::kReadOnly) {
    return {EACCES, how};
  }
  struct stat old {};
  bool found = ::fstatat(directory, leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (how == Replacing::kNotAFile) {
    return {found && S_ISDIR(old.st_mode) ? EISDIR : EINVAL, how};
  }
  // What stands at the name itself: a link there is replaced like any other
  // name, and what it leads to is neither written nor looked at.
  bool exists = found && !S_ISLNK(old.st_mode);
  mode_t mode = exists ? old.st_mode & 07777 : NewFileMode();
  NewFile out(directory, leaf, mode);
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
    RemoveLeftovers(directory);
  }
  // The directory is not flushed: that would only make the rename itself
  // last, while a crash before the file system commits it leaves the old file,
  // whole, which is as good. It cost about a tenth of every copy.
  return {err, how};
}

// The directory of `target` and the target's name in it.
std::pair<std::string, std::string> Split(const std::string& target) {
  std::filesystem::path path(target);
  std::string directory = path.parent_path().string();
  return {directory.empty() ? "." : directory, path.filename().string()};
}

Replacement ReplaceOpened(int directory, const std::string& leaf,
                          const std::function<int(int fd)>& fill) {
  if (directory < 0) {
    return {errno, Replacing::kReplaced, true};
  }
  Descriptor held(directory);
  return ReplaceIn(held.Get(), leaf, fill);
}

}  // namespace

Replacing HowReplaced(const std::string& target) {
  return HowReplacedAt(AT_FDCWD, target);
}

Replacement ReplaceFile(const std::string& target, const std::function<int(int fd)>& fill) {
  auto [directory, leaf] = Split(target);
  return ReplaceOpened(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), leaf, fill);
}

Replacement ReplaceFileBeneath(const std::string& root, const std::string& target,
                               const std::function<int(int fd)>& fill) {
  auto [directory, leaf] = Split(target);
  return ReplaceOpened(OpenBeneath(root, directory, O_PATH | O_DIRECTORY), leaf, fill);
}

int RemoveFileBeneath(const std::string& root, const std::string& target) {
  auto [directory, leaf] = Split(target);
  Descriptor held(OpenBeneath(root, directory, O_PATH | O_DIRECTORY));
  if (held.Get() < 0 || ::unlinkat(held.Get(), leaf.c_str(), 0) != 0) {
    return errno;
  }
  return 0;
}
