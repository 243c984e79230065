#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

/// A DOS drive and the host directory that holds it.
struct MappedDrive {
  /// A to Z.
  char letter;
  /// The host directory as the environment gives it, never empty.
  std::string root;
};

/// The DOS drives of a host that has none of its own: which letters are
/// mapped, and to which host directory.
struct DriveMap {
  /// The mapped drives, in letter order, each letter once.
  std::vector<MappedDrive> drives;

  /// The host directory of drive `letter` (in either case), or nullopt when
  /// that drive is not mapped or `letter` is no letter A to Z.
  std::optional<std::string_view> RootOf(char letter) const;
};

/// The drive map of `environment`: drive X is mapped to the value of the
/// first entry named DOS_DRIVE_X, X an upper-case letter A to Z, when that
/// value is not empty. An entry whose name holds anything else after
/// DOS_DRIVE_ (a lower-case letter, no letter, two letters) names no drive
/// and maps nothing.
DriveMap ReadDriveMap(const Environment& environment);
