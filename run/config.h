#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/text_input.h"

/// The run's settings: the four items of BSWP.CFG, in file order, each
/// exactly as read.
struct RunConfig {
  /// The directory that holds BSWP.DAT.
  std::string TemplateDir;
  /// Run once, with " >nul" appended, before the area list is read.
  std::string QuietPreCommand;
  /// Run once, as read, right after the quiet one.
  std::string PreCommand;
  /// Run for every cleaned area, with the area's directory after a blank.
  std::string CleanCommand;
};

/// Reads the four items of BSWP.CFG from the current directory under file
/// number 1, without testing for the file's end between them, and closes it.
/// Errors are raised at the configuration's sites: 53 when the file is
/// missing, 62 when it runs out before the fourth item is complete.
RunConfig ReadConfiguration(TextInput& input);

/// The environment variable that sets the size of the area table.
inline constexpr std::string_view kAreaTableVariable = "BRIMSWEEP_AREAS";

/// The size of the area table that `value`, the value of BRIMSWEEP_AREAS, asks
/// for: 100 when there is no value or it is empty; the number that a value of
/// digits alone gives, when it is 100 or more and an int holds it; the largest
/// int, no limit, when that number is 0. Anything else is refused: nullopt.
std::optional<int> AreaTableSize(std::optional<std::string_view> value);
