#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/brimareas/convert.h"

/// The words of a line of a CrashMail II configuration file, as the tosser
/// reads them: separated by blanks and tabs; a word that begins with a double
/// quote ends at the next one (or the line's end) and may hold blanks, the
/// quotes not part of it. A backslash takes the next character as it stands,
/// quoted or not. A line whose first word begins with ";" is a comment, and
/// gives none.
std::vector<std::string> PrefsWords(std::string_view line);

/// An area of a CrashMail II configuration.
struct PrefsArea {
  enum class Kind { kNetmail, kEcho, kLocal };

  /// Its line in the file, from 1.
  std::int64_t line = 0;
  Kind kind = Kind::kEcho;
  std::string tag;
  /// The messagebase: "MSG" or "JAM" as written; empty for an area that
  /// keeps no messages.
  std::string base;
  /// Its directory or, for JAM, the base name of its files.
  std::string path;
};

/// The area that line `line` of a configuration defines (NETMAIL, AREA or
/// LOCALAREA, in any letter case, then the tag, the address and, for one that
/// keeps its messages, the messagebase and its path), or nullopt for any
/// other line.
std::optional<PrefsArea> ReadPrefsArea(std::int64_t line, std::string_view text);

/// True when `area` keeps its messages as *.msg files in a directory.
bool IsMsgArea(const PrefsArea& area);

/// True when `area` is the tosser's bad area: an AREA tagged BAD, letter
/// case aside.
bool IsBadArea(const PrefsArea& area);

/// The list that a configuration's areas make.
struct PrefsList {
  /// The netmail area's directory (the first NETMAIL area of *.msg type)
  /// and the bad area's, or those given.
  FrontAreas front;
  /// The areas to list, in the file's order: that netmail area, then every
  /// AREA and LOCALAREA of *.msg type.
  std::vector<PrefsArea> listed;
  /// A line for each area passed over that keeps messages: a JAM area, and
  /// a netmail area but the one listed.
  std::vector<std::string> notes;
};

/// What `areas`, in their file's order, make into a list; a netmail or bad
/// area in `given` takes the place of the configuration's.
PrefsList ListPrefsAreas(const std::vector<PrefsArea>& areas, const FrontAreas& given);
