/*
 * Opens a path in two stages: the path is first cut down by text to the part below the root, then
 * that part is resolved from a descriptor of the root, by one openat2 call or by a walk over its
 * components. Holding the root as a descriptor means that renaming it midway cannot redirect the
 * rest. Failures are reported through errno.
 */
#include "platform/open_beneath_posix.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/descriptors_posix.h"

namespace {

// Sets `*rest` to the part of `path` below `root` ("." for `root` itself);
// false when `path` is not below it.
bool Below(const std::string& root, const std::string& path, std::string* rest) {
  std::string_view prefix = root == "/" ? std::string_view() : std::string_view(root);
  // The character after the prefix must be a slash, so that with root "/drive" the path
  // "/drivex/a" is not taken for one below it.
  if (!path.starts_with(prefix) || (path.size() > prefix.size() && path[prefix.size()] != '/')) {
    return false;
  }
  std::string_view below = std::string_view(path).substr(prefix.size());
  while (below.starts_with('/')) {
    below.remove_prefix(1);
  }
  *rest = below.empty() ? "." : std::string(below);
  return true;
}

int OpenAt2(int root_fd, const std::string& rest, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  // The kernel takes a mode only with a flag that creates.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = -1;
  do {
    fd = ::syscall(SYS_openat2, root_fd, rest.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
}

// Walks down holding one directory descriptor at a time, starting from a duplicate so that the
// caller's root_fd stays open.
int OpenByComponents(int root_fd, const std::string& rest, int flags, mode_t mode) {
  int directory = ::fcntl(root_fd, F_DUPFD_CLOEXEC, 0);
  std::string_view left = rest;
  while (directory >= 0) {
    std::size_t slash = left.find('/');
    std::string component(left.substr(0, slash));
    bool last = slash == std::string_view::npos;
    int fd = -1;
    if (component == "..") {
      errno = EXDEV;
    } else {
      do {
        fd = last ? ::openat(directory, component.c_str(), flags | O_NOFOLLOW, mode)
                  : ::openat(directory, component.c_str(),
                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
    }
    // close may change errno, so the open's own error is kept across it.
    int err = errno;
    ::close(directory);
    errno = err;
    if (last || fd < 0) {
      return fd;
    }
    directory = fd;
    left.remove_prefix(slash + 1);
    while (left.starts_with('/')) {
      left.remove_prefix(1);
    }
  }
  return -1;
}

}  // namespace

BeneathWay AvailableBeneathWay() {
  // Any failure of this trial open, not just a missing system call, selects the walk by
  // components.
  static const BeneathWay way = [] {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how);
    if (fd < 0) {
      return BeneathWay::kComponents;
    }
    ::close(static_cast<int>(fd));
    return BeneathWay::kKernel;
  }();
  return way;
}

int OpenBeneath(const std::string& root, const std::string& path, int flags, mode_t mode,
                BeneathWay way) {
  std::string rest;
  if (!Below(root, path, &rest)) {
    errno = EXDEV;
    return -1;
  }
  Descriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root_fd.Get() < 0) {
    return -1;
  }
  flags |= O_CLOEXEC;
  return way == BeneathWay::kKernel ? OpenAt2(root_fd.Get(), rest, flags, mode)
                                    : OpenByComponents(root_fd.Get(), rest, flags, mode);
}
