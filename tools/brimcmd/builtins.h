#pragma once

#include <optional>
#include <string_view>

#include "platform/environment.h"
#include "tools/brimcmd/line.h"

/// What the interpreter keeps from one command to the next.
struct Session {
  /// The environment of every program it starts, and the drive mapping of
  /// its file names.
  Environment environment;
  /// ECHO ON or OFF: whether the prompt is shown.
  bool echo = true;
  /// Set by EXIT: the status to end with.
  std::optional<int> exit_status;
};

/// True when `name` is a built-in command, in any letter case: COPY, ECHO,
/// REM, EXIT, CD, CHDIR, DEL, ERASE, TYPE.
bool IsBuiltin(std::string_view name);

/// Carries out the built-in command `command` (its first word a built-in
/// name), writing its output to `out` and its complaints to standard error.
/// Gives its status: 0, or 1 when it failed.
///
/// - COPY source destination: see CopyOneFile.
/// - ECHO text: writes the text; ECHO alone tells whether echo is on; ECHO ON
///   and ECHO OFF switch it.
/// - REM: nothing.
/// - EXIT [n]: ends the interpreter with status n (0 when n is missing or no
///   number).
/// - CD or CHDIR [directory]: changes to the directory, or writes the current
///   one.
/// - DEL or ERASE file: deletes one file.
/// - TYPE file: writes the file's contents.
int RunBuiltin(const Command& command, Session& session, int out);
