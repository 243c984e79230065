// A preload library for whole-program tests: reads from the file named by
// BRIM_FAULT_EIO_PATH fail with EIO from the byte offset BRIM_FAULT_EIO_OFFSET
// on (0 when unset), as a disk with a bad sector there would fail them: a read
// that starts before the offset returns the bytes up to it, one that starts
// at or after it fails. Reads from the file named by BRIM_FAULT_STALL_PATH
// wait, as a slow disk would, until the file named by BRIM_FAULT_STALL_UNTIL
// exists (30 seconds at most), so that a test can act while the program is
// held there. Each file is told by its device and inode, so whatever name or
// directory the program opens it through, and however glibc routes the open,
// it is caught, openat2 through syscall(2) included. Opening, seeking and
// closing it work as usual.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

constexpr int kMaxTrackedFd = 4096;
std::atomic<bool> faulty[kMaxTrackedFd];
std::atomic<bool> stalling[kMaxTrackedFd];

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool IsTarget(int fd, const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr || fd < 0) {
    return false;
  }
  struct stat target {};
  struct stat opened {};
  return ::stat(path, &target) == 0 && ::fstat(fd, &opened) == 0 &&
         target.st_dev == opened.st_dev && target.st_ino == opened.st_ino;
}

int Track(int fd) {
  if (fd >= 0 && fd < kMaxTrackedFd) {
    faulty[fd] = IsTarget(fd, "BRIM_FAULT_EIO_PATH");
    stalling[fd] = IsTarget(fd, "BRIM_FAULT_STALL_PATH");
  }
  return fd;
}

void StallIfAsked(int fd) {
  if (fd < 0 || fd >= kMaxTrackedFd || !stalling[fd]) {
    return;
  }
  const char* until = std::getenv("BRIM_FAULT_STALL_UNTIL");
  struct stat st {};
  for (int waited = 0; until != nullptr && ::stat(until, &st) != 0 && waited < 3000; ++waited) {
    ::usleep(10000);
  }
}

bool Faulty(int fd) {
  return fd >= 0 && fd < kMaxTrackedFd && faulty[fd];
}

off_t FaultOffset() {
  const char* offset = std::getenv("BRIM_FAULT_EIO_OFFSET");
  return offset == nullptr ? 0 : static_cast<off_t>(std::strtoll(offset, nullptr, 10));
}

// How many of `count` bytes at `position` a read may still return; -1 when it
// must fail.
ssize_t Allowed(off_t position, size_t count) {
  off_t fault = FaultOffset();
  if (position < 0 || position >= fault) {
    return -1;
  }
  return static_cast<ssize_t>(std::min<off_t>(static_cast<off_t>(count), fault - position));
}

ssize_t TotalLength(const iovec* vectors, int count) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    total += vectors[i].iov_len;
  }
  return static_cast<ssize_t>(total);
}

mode_t ModeArgument(int flags, va_list args) {
  bool has_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return has_mode ? static_cast<mode_t>(va_arg(args, unsigned)) : 0;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using Open2Fn = int (*)(const char*, int);
using OpenAt2Fn = int (*)(int, const char*, int);
using ReadFn = ssize_t (*)(int, void*, size_t);
using ReadChkFn = ssize_t (*)(int, void*, size_t, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using ReadvFn = ssize_t (*)(int, const iovec*, int);
using PreadvFn = ssize_t (*)(int, const iovec*, int, off_t);
using CloseFn = int (*)(int);
using SyscallFn = long (*)(long, ...);

ssize_t Fail() {
  errno = EIO;
  return -1;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<OpenFn>("open");
  return Track(next(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<OpenFn>("open64");
  return Track(next(path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<OpenAtFn>("openat");
  return Track(next(dirfd, path, flags, mode));
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  static auto next = Next<OpenAtFn>("openat64");
  return Track(next(dirfd, path, flags, mode));
}

// The checked forms that _FORTIFY_SOURCE builds call; the names are glibc's.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
int __open_2(const char* path, int flags) {
  static auto next = Next<Open2Fn>("__open_2");
  return Track(next(path, flags));
}

int __open64_2(const char* path, int flags) {
  static auto next = Next<Open2Fn>("__open64_2");
  return Track(next(path, flags));
}

int __openat_2(int dirfd, const char* path, int flags) {
  static auto next = Next<OpenAt2Fn>("__openat_2");
  return Track(next(dirfd, path, flags));
}

int __openat64_2(int dirfd, const char* path, int flags) {
  static auto next = Next<OpenAt2Fn>("__openat64_2");
  return Track(next(dirfd, path, flags));
}

// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

// openat2 has no glibc wrapper; programs reach it through syscall(2), which
// passes at most six arguments in registers.
long syscall(long number, ...) {
  va_list args;
  va_start(args, number);
  long a[6];
  for (long& arg : a) {
    arg = va_arg(args, long);
  }
  va_end(args);
  static auto next = Next<SyscallFn>("syscall");
  long result = next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
  if (number == SYS_openat2 && result >= 0) {
    Track(static_cast<int>(result));
  }
  return result;
}

ssize_t read(int fd, void* buffer, size_t count) {
  static auto next = Next<ReadFn>("read");
  StallIfAsked(fd);
  if (!Faulty(fd)) {
    return next(fd, buffer, count);
  }
  ssize_t allowed = Allowed(::lseek(fd, 0, SEEK_CUR), count);
  return allowed < 0 ? Fail() : next(fd, buffer, static_cast<size_t>(allowed));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
  static auto next = Next<ReadChkFn>("__read_chk");
  StallIfAsked(fd);
  if (!Faulty(fd)) {
    return next(fd, buffer, count, size);
  }
  ssize_t allowed = Allowed(::lseek(fd, 0, SEEK_CUR), count);
  return allowed < 0 ? Fail() : next(fd, buffer, static_cast<size_t>(allowed), size);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static auto next = Next<PreadFn>("pread");
  StallIfAsked(fd);
  if (!Faulty(fd)) {
    return next(fd, buffer, count, offset);
  }
  ssize_t allowed = Allowed(offset, count);
  return allowed < 0 ? Fail() : next(fd, buffer, static_cast<size_t>(allowed), offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static auto next = Next<PreadFn>("pread64");
  StallIfAsked(fd);
  if (!Faulty(fd)) {
    return next(fd, buffer, count, offset);
  }
  ssize_t allowed = Allowed(offset, count);
  return allowed < 0 ? Fail() : next(fd, buffer, static_cast<size_t>(allowed), offset);
}

// Vector reads are not cut short: they fail whenever they would reach the
// faulty offset.
ssize_t readv(int fd, const iovec* vectors, int count) {
  static auto next = Next<ReadvFn>("readv");
  StallIfAsked(fd);
  if (Faulty(fd) &&
      Allowed(::lseek(fd, 0, SEEK_CUR), static_cast<size_t>(TotalLength(vectors, count))) !=
          TotalLength(vectors, count)) {
    return Fail();
  }
  return next(fd, vectors, count);
}

ssize_t preadv(int fd, const iovec* vectors, int count, off_t offset) {
  static auto next = Next<PreadvFn>("preadv");
  StallIfAsked(fd);
  if (Faulty(fd) && Allowed(offset, static_cast<size_t>(TotalLength(vectors, count))) !=
                        TotalLength(vectors, count)) {
    return Fail();
  }
  return next(fd, vectors, count, offset);
}

int close(int fd) {
  if (fd >= 0 && fd < kMaxTrackedFd) {
    faulty[fd] = false;
    stalling[fd] = false;
  }
  static auto next = Next<CloseFn>("close");
  return next(fd);
}

}  // extern "C"
