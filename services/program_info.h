#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What a command line asks of a program before its own work.
enum class InfoRequest { kNone, kHelp, kVersion };

/// Reads the arguments after the program's name (`argc` and `argv` as main
/// receives them). Only a sole argument that is exactly "--help" or
/// "--version", or "/?" when `slash_help` is set (the DOS and Windows habit),
/// asks for something; any other command line gives kNone, so that a caller
/// that passes something else keeps what the program did before.
InfoRequest ReadInfoRequest(int argc, const char* const* argv, bool slash_help);

/// A program's answers to the information requests.
struct ProgramInfo {
  /// The program's name, as on its version line.
  std::string_view name;
  /// The help text: the usage line(s) and what the program does, ending in a
  /// line end.
  std::string_view help;
  /// Whether "/?" asks for the help as well.
  bool slash_help = false;
};

/// The text that answers `request` (not kNone): the help followed by the
/// version line, or the version line alone: the name, a blank, the version.
std::string InfoText(const ProgramInfo& info, InfoRequest request);

/// Writes the answer to `request` (not kNone) to standard output; false when
/// it could not be written whole.
bool WriteInfo(const ProgramInfo& info, InfoRequest request);

/// Answers the command line when it makes an information request (see
/// ReadInfoRequest): writes the text and gives the exit status, 0, or 1 when
/// the text could not be written. nullopt when the command line asks nothing,
/// and the program goes on with its work.
std::optional<int> AnswerInfoRequest(const ProgramInfo& info, int argc, const char* const* argv);
