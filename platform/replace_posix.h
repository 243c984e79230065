#pragma once

#include <sys/types.h>

#include <string>

/// A new file written beside a host file `target`, to take its place whole
/// once complete: until then the old file stays as it was, and afterwards the
/// name leads to the new one; never to a part of it.
///
/// Where the file system allows, the new file has no name while it is
/// written (O_TMPFILE) and gets a fresh one just before it is renamed over
/// the target, so that no interrupt, SIGKILL included, can leave it behind
/// but in the window of that one rename. Elsewhere it is written under a
/// hidden name of its own (".brimcmd-XXXXXX"). While a named file exists, a
/// break, quit, hang-up or termination signal removes it before the process
/// ends by the signal. One replacement at a time per process.
class Replacement {
 public:
  /// Creates the new file in the directory of `target`, open for writing,
  /// with the permissions `mode`. fd() is negative, with errno set, when it
  /// cannot be made.
  Replacement(const std::string& target, mode_t mode);
  /// Removes a named new file that was not put in place.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  /// The new file's descriptor.
  int fd() const { return fd_; }

  /// Flushes the new file to the disk, closes it and renames it over the
  /// target, which need not exist. Gives 0, or the errno of the step that
  /// failed; the target is then as it was.
  int Commit();

 private:
  std::string target_;
  std::string directory_;
  std::string named_;  // the new file's path while it has one
  int fd_ = -1;
};
