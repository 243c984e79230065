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

/// What ReplaceFile makes of what stands at the host path `target` itself.
enum class Replacing {
  /// Nothing, a regular file, or a symbolic link that leads to a regular
  /// file, a directory or nothing: a new file takes the name.
  kReplaced,
  /// A character device or a FIFO: written in place, as cp and a shell's
  /// ">" write them, and never replaced, so that a device node or a FIFO
  /// stays what it is.
  kWrittenInPlace,
  /// A regular file, character device or FIFO that this process may not
  /// write, or that has no write permission bit at all (read-only for root
  /// too, whom the kernel would let write it): kept as it is.
  kReadOnly,
  /// A directory, a link to what is neither a file nor a directory (a device
  /// or FIFO through a link such as /dev/stdout), or any other kind of file:
  /// refused. A caller that takes /dev/stdout for its standard output must
  /// say so itself: that link leads wherever the output goes, and when that
  /// is a regular file, the link is replaced like any other.
  kNotAFile,
};

/// How ReplaceFile would treat `target`, judged without opening it.
Replacing HowReplaced(const std::string& target);

/// How ReplaceFile went: `error` is 0 on success, else the errno of the step
/// that failed (EACCES for kReadOnly, EISDIR for a directory and EINVAL for
/// anything else that is kNotAFile); `how` is what was found at the target;
/// `no_temporary` is set when the temporary file could not be made.
struct Replacement {
  int error = 0;
  Replacing how = Replacing::kReplaced;
  bool no_temporary = false;
};

/// Gives the host file `target` the contents that `fill` writes to the
/// descriptor it is handed (giving 0 or an errno), as HowReplaced says:
///
/// - kReplaced: `target` is replaced whole, or left as it was. `fill` writes
///   to a new file in the same directory, which takes the old one's
///   permissions (and its owner, where the process may give it) or, for a
///   new file, 0666 less the umask; it is flushed to the disk and renamed
///   over `target`. A link at `target` is replaced itself: what it leads to
///   is never written. The rename is not flushed: after a crash the file may
///   be the old one, never a part of the new one.
/// - kWrittenInPlace: `fill` writes to `target` itself, opened without
///   waiting (a FIFO without a reader fails at once with ENXIO).
/// - kReadOnly and kNotAFile: nothing is written, and `error` says why.
///
/// Nothing is left behind by any interrupt: where the file system allows,
/// the new file has no name until just before the rename (O_TMPFILE), so
/// that even SIGKILL can leave it only in the window of that link and rename;
/// elsewhere it has a hidden name (".brim-" and six letters or digits) from
/// the start. While it has a name, SIGINT, SIGTERM, SIGHUP and SIGQUIT
/// remove it before the process ends by the signal. On failure it is
/// removed. What SIGKILL left before goes with a later replacement in the
/// same directory: it removes each regular file of exactly that name pattern
/// owned by this process's user and unchanged for an hour.
Replacement ReplaceFile(const std::string& target, const std::function<int(int fd)>& fill);

/// As ReplaceFile, for a `target` at or below the directory `root`, both
/// absolute and without links (as ResolveDosName gives them): the target's
/// directory is opened beneath `root` (see OpenBeneath) and everything after
/// is done in that directory, so that no link put on the way since the
/// lookup can carry the replacement out of `root`.
Replacement ReplaceFileBeneath(const std::string& root, const std::string& target,
                               const std::function<int(int fd)>& fill);

/// Removes the host file `target`, at or below the directory `root` (both as
/// for ReplaceFileBeneath): the entry is removed from its directory, opened
/// beneath `root` (see OpenBeneath), so that no link put on the way since
/// the lookup can carry the removal out of `root`. A link at `target` is
/// removed itself, never what it leads to. Gives 0, or the errno of the step
/// that failed (EISDIR for a directory).
int RemoveFileBeneath(const std::string& root, const std::string& target);
