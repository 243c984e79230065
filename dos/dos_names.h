#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/call_result.h"
#include "platform/environment.h"

/// A DOS-style name taken apart.
struct DosName {
  /// The character before a colon at the name's start, in upper case, or 0
  /// for a name without one. Only A to Z name a drive; any other is an
  /// invalid drive.
  char drive = 0;
  /// True when the name starts at a root: that of its drive, or, without a
  /// drive, the host's own. Else it starts at the current directory.
  bool rooted = false;
  /// The components in their order, "." and ".." among them as written.
  std::vector<std::string_view> components;
};

/// Takes a DOS-style name apart. Backslash and slash both separate
/// components; doubled separators count as one, and a separator at the end
/// is ignored. nullopt when ".." climbs above the root of a rooted name
/// ("C:\..\X"), which DOS answers with path not found; so does a name with a
/// drive, which starts at the drive's root here, there being one current
/// directory and not one per drive. The components point into `name`.
std::optional<DosName> ParseDosName(std::string_view name);

/// The one rule for whether a word of a command line is a DOS path rather
/// than a plain word: it starts with a drive (a letter and a colon, "C:MSGS"),
/// holds a backslash ("C:\MSGS", "MSGS\TECH", "\MSGS"), or holds a slash
/// anywhere but at its start ("C:/MSGS", "msgs/tech"). A word that starts
/// with a slash is a switch ("/D14", "/TMP", "/A/B") or a host path
/// ("/usr/bin/purge"), and is never looked up as a DOS name.
bool IsDosPath(std::string_view word);

/// True when `word` is a drive alone: a letter and a colon ("C:").
bool IsDriveAlone(std::string_view word);

/// True when `name` names the null device: its last component, without a
/// trailing colon and without its extension, is NUL in any letter case, in
/// whatever directory or drive.
bool IsNullDevice(std::string_view name);

/// Where a DOS-style name leads on the host.
struct HostName {
  /// Ok, or the failure: file not found, path not found or invalid drive.
  CallResult status;
  /// The host path, when the status is ok: absolute, and without links but
  /// where ResolveDosNameToCreate keeps one as its last component.
  std::string path;
  /// The directory that `path` lies in or below, when the status is ok: the
  /// root of a drive, or the current directory where no drive holds it. A
  /// file is opened beneath it so that no link swapped in later leads out.
  std::string root;
};

/// How a name is matched against the entries of a host directory, in the
/// order the matches are tried: the name as written, then in lower case,
/// then without regard to ASCII letter case (the first match in byte order
/// when several names differ only in case).
enum class NameMatch { kExact, kLowerCase, kAnyCase };

/// The matches in the order they are tried.
inline constexpr std::array<NameMatch, 3> kMatchOrder = {NameMatch::kExact, NameMatch::kLowerCase,
                                                         NameMatch::kAnyCase};

/// The host path of the entry of host directory `directory` ("" for the
/// current one) that `name` names under `match`, or nullopt when none does.
/// Each match looks only for what those before it cannot find: kLowerCase
/// finds nothing for a name without an upper-case letter.
std::optional<std::string> FindHostEntry(const std::string& directory, std::string_view name,
                                         NameMatch match);

/// A component of a DOS-style name that several host entries matched, letter
/// case aside.
struct CaseChoice {
  /// The host path of the entry taken.
  std::string chosen;
  /// The names of the others, in byte order.
  std::vector<std::string> others;

  bool operator==(const CaseChoice&) const = default;
};

/// Finds the host file or directory that a DOS-style name names, on a host
/// whose file system tells letter case apart, and never one outside the
/// drives.
///
/// - The name is taken apart by ParseDosName.
/// - Drive X is kept in the host directory that the drive map of
///   `environment` gives it (ReadDriveMap); a drive it does not map is an
///   invalid drive, one whose directory is not there is path not found. A
///   drive's name starts at that directory, rooted or not.
/// - A name without a drive starts at the current directory, or, rooted, at
///   the root of the current drive: the drive whose directory holds the
///   current directory (the deepest, when drives nest). Rooted, when no drive
///   holds the current directory, it is path not found.
/// - Each component is found by FindHostEntry, trying each NameMatch in turn.
///   "." stays where it is; ".." goes back to the directory that the name
///   came from, never through a host link to another place. A name without
///   a root may climb above the current directory, but no higher than the
///   current drive's root, or than the current directory when no drive holds
///   it (else path not found).
/// - A host link on the way is followed only when it leads into a drive's
///   directory (or the current directory, where no drive holds that), and
///   the path goes on from where it led; a link that leads elsewhere, or
///   nowhere, is taken as missing. As the last component it gives file not
///   found, even where a missing one would be no failure: it cannot be
///   created, for the link holds its name.
/// - A component on the way that is missing or no directory gives path not
///   found; a missing last component gives file not found.
/// - With `choices`, each component found that other entries of its
///   directory match as well, letter case aside, is added to it. That costs
///   a directory scan per component, which is otherwise made only when the
///   cheaper matches miss.
HostName ResolveDosName(std::string_view dos_name, const Environment& environment,
                        std::vector<CaseChoice>* choices = nullptr);

/// As ResolveDosName, for a file about to be created or replaced: a missing
/// last component is no failure, and keeps its letter case as written; a
/// last component that is a link is the link itself, not where it leads.
HostName ResolveDosNameToCreate(std::string_view dos_name, const Environment& environment,
                                std::vector<CaseChoice>* choices = nullptr);

/// As ResolveDosName, for a name handed to a program, which may create what
/// it names: a missing last component is no failure, and keeps its letter
/// case as written; a link there is followed as any other.
HostName ResolveDosNameForProgram(std::string_view dos_name, const Environment& environment,
                                  std::vector<CaseChoice>* choices = nullptr);
