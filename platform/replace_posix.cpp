#include "platform/replace_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

constexpr std::array<int, 4> kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The named new file that a signal must remove; read by the handler, so a
// plain buffer with a flag set only once the buffer holds the whole path.
char pending_path[PATH_MAX];
volatile std::sig_atomic_t pending = 0;
std::array<struct sigaction, kEndSignals.size()> previous{};

extern "C" void RemovePendingAndEnd(int signal_number) {
  if (pending != 0) {
    ::unlink(pending_path);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Blocked while this handler runs, the signal arrives as soon as it returns.
  raise(signal_number);
}

// Guards `path` against the end signals until Unguard; false when it is too
// long to keep.
bool Guard(const std::string& path) {
  if (path.size() >= sizeof pending_path) {
    return false;
  }
  std::memcpy(pending_path, path.c_str(), path.size() + 1);
  pending = 1;
  struct sigaction action {};
  action.sa_handler = RemovePendingAndEnd;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], nullptr, &previous[i]);
    // An ignored signal ends nothing, so leaves nothing to remove.
    if (previous[i].sa_handler != SIG_IGN) {
      sigaction(kEndSignals[i], &action, nullptr);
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

std::string FreshName(const std::string& directory) {
  static std::mt19937 random{std::random_device{}()};
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = directory + "/.brimcmd-";
  for (int i = 0; i < 6; ++i) {
    name += kLetters[random() % (sizeof kLetters - 1)];
  }
  return name;
}

}  // namespace

Replacement::Replacement(const std::string& target, mode_t mode) : target_(target) {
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

Replacement::~Replacement() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!named_.empty()) {
    ::unlink(named_.c_str());
    Unguard();
  }
}

int Replacement::Commit() {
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
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    return errno;
  }
  if (::rename(named_.c_str(), target_.c_str()) != 0) {
    return errno;
  }
  named_.clear();
  Unguard();
  return 0;
}
