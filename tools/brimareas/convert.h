#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

/// A DOS drive and the host directory that stands for it.
struct DriveMapping {
  char letter;
  /// Absolute or relative as given, without separators at its end ("/" for
  /// the host's root).
  std::string root;
};

/// The drives of `environment`: for each letter A to Z with an entry
/// DOS_DRIVE_X holding a non-empty value (the first such entry, as the
/// DOS-name lookup takes it), in letter order.
std::vector<DriveMapping> DriveMappings(const Environment& environment);

/// Why a host directory cannot stand as an area of AREAS.BBS.
enum class Unconvertible {
  /// It holds a character that the sweep takes as unsafe (IsSafeAreaPath),
  /// or a blank, comma or backslash, which AREAS.BBS or a DOS path cannot
  /// carry.
  kUnsafe,
  /// It holds a ".." component.
  kClimbs,
  /// No drive's root is the directory or one of its parents.
  kNoDrive,
  /// Its DOS path has 45 characters or more, which the sweep passes over.
  kTooLong,
};

/// A host directory as a DOS path, or why it cannot be one.
struct DosArea {
  /// The DOS path; when the problem is kTooLong, the path that was too long.
  std::string path;
  std::optional<Unconvertible> problem;
};

/// The DOS path of the host directory `host_dir` under `drives`: the drive
/// with the longest root that is the directory or one of its parents (of
/// equal roots, the first letter), then ":\" and the rest of the directory
/// with "\" for "/". Doubled separators count as one, "." components and
/// separators at the end are dropped; letter case is kept, so the name is
/// found exactly.
DosArea ToDosArea(std::string_view host_dir, const std::vector<DriveMapping>& drives);

/// The areas to put first in the list, by their host directories.
struct FrontAreas {
  std::optional<std::string> netmail;
  std::optional<std::string> bad;
};

/// An area that was left out of the converted list.
struct LeftOut {
  /// Its line in the source (from 1), or 0 for an area named by FrontAreas
  /// that the source lacked.
  int line;
  std::string host_dir;
  DosArea area;
};

/// A converted area list.
struct ConvertedList {
  /// The new AREAS.BBS, every line ended by CR LF.
  std::string text;
  /// The number of area lines in `text`.
  int areas = 0;
  std::vector<LeftOut> left_out;
};

/// Converts an area list whose area lines begin with absolute host paths
/// (a line that begins with "/", after any blanks and tabs, which are
/// dropped): the path, up to the first blank or tab, becomes its DOS path
/// (see ToDosArea), the rest of the line stays. An area
/// that cannot be converted is left out. Every other line is kept as it
/// stands. Lines may end in LF or CR LF; each is written with CR LF, the last
/// one too.
///
/// The areas of `front` come first, in place of the first area line: the
/// netmail area, then the bad area. A source line with the same directory is
/// moved there; when there is none, a line "<DOS path> NETMAIL" or
/// "<DOS path> BAD" is made.
ConvertedList ConvertAreaList(std::string_view source, const std::vector<DriveMapping>& drives,
                              const FrontAreas& front);

/// One line (without line end) telling the operator why an area was left
/// out, e.g. "line 4: /srv/x: no DOS drive maps this directory (...)".
std::string DescribeLeftOut(const LeftOut& left_out);
