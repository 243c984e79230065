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
  /// The tags of the areas to leave out.
  std::vector<std::string> skip;
  /// The CrashMail II configuration to read the areas from, instead of a
  /// list.
  std::optional<std::string> crashmail;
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

/// Reads the arguments after the program's name, as getopt_long does, so
/// that options and operands may come in any order and an option's value may
/// be joined to it (-n/srv/net, --netmail=/srv/net): -n, --netmail DIR;
/// -b, --bad DIR; --crashmail PREFS; --skip TAG, as often as wanted; -h,
/// --help; --version; "--" ends the options. Then the operands: INPUT and
/// OUTPUT, or with --crashmail only OUTPUT. A later -n, -b or --crashmail
/// replaces an earlier one, and the help wins over the version.
ParsedOptions ParseAreasOptions(const std::vector<std::string_view>& args);

/// The text that --help shows.
extern const std::string_view kAreasHelp;
