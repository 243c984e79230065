#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"

/// One command of a traced command line: what it ran or would run.
struct TracedCommand {
  /// A program's host path and its arguments as it gets them, or a built-in's
  /// name and the host paths it works on; empty for an empty command.
  std::vector<std::string> words;
  /// Its redirections to host files: "<path", ">path" or ">>path".
  std::vector<std::string> redirections;
  /// Set when its command word named no program.
  bool not_found = false;

  bool operator==(const TracedCommand&) const = default;
};

/// What one command line came to, as the log and the dry run report it.
struct LineTrace {
  std::vector<TracedCommand> commands;
  /// The name lookups of the line that took one of several host entries
  /// differing only in letter case.
  std::vector<CaseChoice> case_choices;
};

/// Starts the next command of `trace`; does nothing when `trace` is nullptr,
/// as do the functions below.
void TraceCommand(LineTrace* trace);

/// Adds `word` to the words of the command started last.
void TraceWord(LineTrace* trace, std::string_view word);

/// Adds a redirection, `op` ("<", ">" or ">>") and the host path, to the
/// command started last.
void TraceRedirection(LineTrace* trace, std::string_view op, std::string_view path);

/// Notes that the command started last named no program.
void TraceNotFound(LineTrace* trace);

/// Where name lookups of the line are to note their case choices: the
/// trace's own list, or nullptr.
std::vector<CaseChoice>* CaseChoicesOf(LineTrace* trace);

/// One line of the log, with its line end. Its five fields are separated by
/// tabs:
///   1. `started`, as "YYYY-MM-DD HH:MM:SS";
///   2. the command line as received;
///   3. what ran: the commands joined by " | ", each its words, quoted where
///      need be (see LogWord), then its redirections; "(empty)" for a command
///      with no words, "<word> (not found)" for one that named no program;
///      then one " [case: <chosen> over <others>]" per case choice;
///   4. "exit N" with the line's status, or "dry run" when `status` is none;
///   5. `taken` in seconds, as "N.NNNs".
/// A control character in a field is written as \t, \n, \r or \xNN, so that
/// each line of the log is one command line.
std::string FormatLogLine(const std::tm& started, std::string_view line, const LineTrace& trace,
                          std::optional<int> status, std::chrono::nanoseconds taken);

/// A word as the log shows it: when it is empty or holds a blank, tab or
/// quote, in double quotes, a quote or backslash inside with a backslash
/// before it; else as it stands.
std::string LogWord(std::string_view word);
