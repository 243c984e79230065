#pragma once

#include <string>
#include <string_view>

#include "platform/call_result.h"
#include "platform/environment.h"

/// Where a DOS-style name leads on the host.
struct HostName {
  /// Ok, or the DOS code of the failure: 2 file not found, 3 path not found,
  /// 15 invalid drive.
  CallResult status;
  /// The host path, when the status is ok.
  std::string path;
};

/// Finds the host file or directory that a DOS-style name names, on a host
/// whose file system tells letter case apart.
///
/// - Backslash and slash both separate components; doubled separators count
///   as one, and a separator at the end is ignored.
/// - "X:" at the start names drive X, kept in the host directory named by the
///   environment entry DOS_DRIVE_X (X in upper case). A drive with no such
///   entry is an invalid drive.
/// - Without a drive, the name is taken from the current directory, or from
///   the host's root when it starts with a separator.
/// - Each component is looked up exactly first, then without regard to ASCII
///   letter case; of several names that differ only in case, the first in
///   byte order wins. "." and ".." keep their meaning.
/// - A component on the way that is missing or no directory gives path not
///   found; a missing last component gives file not found.
HostName ResolveDosName(std::string_view dos_name, const Environment& environment);

/// As ResolveDosName, for a file about to be created: a missing last
/// component is no failure, and keeps its letter case as written.
HostName ResolveDosNameToCreate(std::string_view dos_name, const Environment& environment);
