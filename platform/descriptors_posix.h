#pragma once

#include <functional>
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
  int Get() const { return fd_; }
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

/// How ReplaceFile went: `error` is 0 on success, else the errno of the step
/// that failed; `no_temporary` is set when the temporary file could not be
/// made.
struct Replacement {
  int error = 0;
  bool no_temporary = false;
};

/// Replaces the host file `target` whole, or leaves it as it was: `fill`
/// writes the new contents to a new file in the same directory and gives 0
/// or an errno. That file takes the old one's permissions (and its owner,
/// where the process may give it) or, for a new file, 0666 less the umask; it
/// is flushed to the disk and renamed over `target`. A link at `target` is
/// replaced itself: what it leads to is never written. The rename is not
/// flushed: after a crash the file may be the old one, never a part of the
/// new one.
///
/// Nothing is left behind by any interrupt: where the file system allows,
/// the new file has no name until just before the rename (O_TMPFILE), so
/// that even SIGKILL can leave it only in the window of that link and rename;
/// elsewhere it has a hidden name (".brim-XXXXXX") from the start. While it
/// has a name, SIGINT, SIGTERM, SIGHUP and SIGQUIT remove it before the
/// process ends by the signal. On failure it is removed.
Replacement ReplaceFile(const std::string& target, const std::function<int(int fd)>& fill);
