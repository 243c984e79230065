#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// A log that records are appended to, each in one write, so that the lines
/// of several programs logging to one file at once never interleave.
class LogFile {
 public:
  /// Opens the regular file at host path `path` for appending, creating it
  /// when it is missing. Refuses, with the reason in `*why`, a symbolic link
  /// at `path` (dangling or not), a directory, a FIFO, a device or anything
  /// else that is not a regular file, without opening it where the platform
  /// can look first (so a device is never acted on), and never waiting on
  /// it: a log that names a FIFO with no reader never holds a run up.
  static std::optional<LogFile> Open(const std::string& path, std::string* why);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  /// Appends `line` in one write; false when the write fails or falls short,
  /// with `*error` (when given) set to why: the errno of the failure, or
  /// ENOSPC for a write that fell short.
  bool Append(std::string_view line, int* error = nullptr) const;

 private:
  explicit LogFile(std::intptr_t handle) : handle_(handle) {}
  void Close();

  std::intptr_t handle_;
};
