#pragma once

#include <string>
#include <string_view>
#include <utility>

/// Owns a host file descriptor: closes it on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  /// The descriptor, or a negative number for none.
  int get() const { return fd_; }
  /// Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

/// Writes all of `bytes` to `fd`, again after an interruption or a partial
/// write; false when a write fails otherwise. Async-signal-safe.
bool WriteAll(int fd, std::string_view bytes);

/// Copies everything from the descriptor `in` to `out`. Gives 0, or the errno
/// of the read (`*reading` set) or the write (`*reading` cleared) that failed.
int Transfer(int in, int out, bool* reading);

/// Creates a new file with a name of its own in the host directory
/// `directory`, open for writing and closing on exec. Gives its descriptor
/// with `*path` set to its path, or -1 with errno set.
int MakeTemporaryFile(const std::string& directory, std::string* path);
