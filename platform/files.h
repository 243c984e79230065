#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/call_result.h"
#include "platform/environment.h"

/// The platform's file services, as the text reader uses them. Every call
/// reports its outcome as a CallResult; none throws.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens the file named by the DOS-style `name` for reading only; never
  /// creates it, never waits. Only a plain file opens: a directory, a FIFO, a
  /// socket or a device is refused at once with access denied (code 5). On
  /// success `*handle` names the open file.
  virtual CallResult Open(std::string_view name, int* handle) = 0;

  /// The file's length in bytes, learnt by moving to its end and back to its
  /// start.
  virtual CallResult Length(int handle, std::uint32_t* length) = 0;

  /// Reads up to `buffer.size()` bytes from the current position into
  /// `buffer`; `*count` is how many were read, fewer only at the file's end.
  virtual CallResult Read(int handle, std::span<char> buffer, std::size_t* count) = 0;

  /// Closes the file. The handle is gone whatever the outcome.
  virtual CallResult Close(int handle) = 0;

  /// Whether the command interpreter's COPY onto the existing file `name`
  /// would write through to a file of another name as well. On Windows, whose
  /// COPY writes into the file it finds, that is a reparse point (a symbolic
  /// link, a junction) or a file with more than one hard link. On POSIX hosts
  /// never: brimcmd's COPY renames a new file over whatever stands there.
  /// False when `name` does not exist or cannot be looked at.
  virtual bool CopyWouldFollowLink(std::string_view name) = 0;
};

/// The host's files. On POSIX hosts they are found by their DOS-style names
/// (see ResolveDosName) with the drive mapping of `environment`; on Windows
/// the names are the system's own, taken in the OEM code page, and
/// `environment` is not used.
std::unique_ptr<FileSystem> OpenPlatformFileSystem(const Environment& environment);
