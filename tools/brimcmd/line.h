#pragma once

#include <string>
#include <string_view>
#include <vector>

/// One command of a command line.
struct Command {
  /// The words: split at blanks and tabs, a double-quoted stretch kept in one
  /// word, the quotes removed.
  std::vector<std::string> words;
  /// What follows the command word and its one separating blank, as written
  /// (quotes kept), with the redirections taken out: what ECHO shows.
  std::string text;
  /// The file named by "<", or empty.
  std::string input;
  /// The file named by ">" or ">>", or empty; `append` for ">>". Of several,
  /// the last counts.
  std::string output;
  bool append = false;

  bool operator==(const Command&) const = default;
};

/// A command line taken apart.
struct ParsedLine {
  /// False when the line breaks the syntax: a redirection without a file name,
  /// or a "|" with no command on one side.
  bool ok = true;
  /// The commands joined by "|", in their order; one for a line without a
  /// pipe. A line that is empty or a remark (first word REM, any case) gives
  /// one command with no words and no redirections.
  std::vector<Command> commands;
};

/// Takes a command line apart. The only syntax is words, double quotes,
/// "<file", ">file", ">>file" (a blank after the operator or not, anywhere in
/// the command) and "|"; every other character is part of a word.
ParsedLine ParseLine(std::string_view line);
