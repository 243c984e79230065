#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/program_info.h"
#include "tools/brimareas/convert.h"

/// What the command line of brimareas asks for.
struct AreasOptions {
  /// The help text or the version to show instead of doing anything else.
  InfoRequest info = InfoRequest::kNone;
  FrontAreas front;
  /// The source list and the converted list; "-" for standard input and
  /// standard output.
  std::string input = "-";
  std::string output = "-";
};

/// The options, or the message for a command line that makes no sense.
struct ParsedOptions {
  std::optional<AreasOptions> options;
  std::string error;
};

/// Reads the arguments after the program's name: -n DIR, --netmail DIR or
/// --netmail=DIR; -b DIR, --bad DIR or --bad=DIR; -h or --help; --version;
/// "--" ends the options; then at most two operands, INPUT and OUTPUT. A later
/// option replaces an earlier one of its kind, and the help wins over the
/// version.
ParsedOptions ParseAreasOptions(const std::vector<std::string_view>& args);

/// The text that --help shows.
extern const std::string_view kAreasHelp;
