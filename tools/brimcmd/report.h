#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/brimcmd/output.h"
#include "tools/brimcmd/plan.h"

/// What the log and the dry run show of a plan: its commands joined by
/// " | ", each its words, quoted where need be (see LogWord), then its
/// redirections as "<path", ">path" or ">>path". A program shows as its host
/// path and the arguments it gets after its name, a built-in as its name and
/// the host paths it works on, a command whose word names nothing as that
/// word, and a command with no words as "(empty)"; then comes one
/// " [case: <chosen> over <others>]" per case choice. Empty for a line that
/// breaks the syntax.
std::string DescribePlan(const Plan& plan);

/// What the log shows of the outcome: "exit N" with the line's status, or
/// "dry run" when `status` is none; then, when something could not be
/// carried out, ": " and each failure as the log words it (host paths in
/// place of the names as written, where they were found), joined by "; ".
std::string DescribeOutcome(std::optional<int> status, const std::vector<Failure>& failures);

/// One line of the log (see LogLine), with its line end. Its five fields:
///   1. `started`;
///   2. the command line as received;
///   3. what ran or would run (see DescribePlan);
///   4. `outcome` (see DescribeOutcome);
///   5. `taken` in seconds, as "N.NNNs".
std::string FormatLogLine(const std::tm& started, std::string_view line, const Plan& plan,
                          std::string_view outcome, std::chrono::nanoseconds taken);

/// A word as the log shows it: when it is empty or holds a blank, tab or
/// quote, in double quotes, a quote or backslash inside with a backslash
/// before it; else as it stands.
std::string LogWord(std::string_view word);
