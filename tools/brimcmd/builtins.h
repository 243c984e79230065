#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "tools/brimcmd/line.h"
#include "tools/brimcmd/trace.h"

/// What the interpreter keeps from one command to the next.
struct Session {
  /// The environment of every program it starts, and the drive mapping of
  /// its file names.
  Environment environment;
  /// ECHO ON or OFF: whether the prompt is shown.
  bool echo = true;
  /// Set by EXIT: the status to end with.
  std::optional<int> exit_status;
  /// BRIMCMD_LOG: the host file each command line is logged to (see
  /// FormatLogLine), made absolute at start; empty for none.
  std::string log;
  /// BRIMCMD_DRY_RUN=1: every name is resolved and what would run is
  /// reported, to the log or else to standard error; nothing is started,
  /// written or removed. CD, a drive change and EXIT still act, as they
  /// change only the interpreter.
  bool dry_run = false;
  /// What the command line being carried out comes to, while it is logged or
  /// planned; nullptr otherwise.
  LineTrace* trace = nullptr;
};

/// A built-in command: carries out `command` (its first word the command's
/// name), writing its output to `out` and its complaints to standard error,
/// and gives its status: 0, or kCommandFailed. It adds the host paths it
/// works on to the session's trace, and in a dry run stops short of acting.
using Builtin = int (*)(const Command& command, Session& session, int out);

/// The built-in command that `name` names, in any letter case, or nullptr
/// when it names none:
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
/// - X: (a drive alone): makes the drive current. With one current directory
///   for all drives, a directory on that drive stays current; otherwise the
///   drive's root becomes current.
Builtin FindBuiltin(std::string_view name);
