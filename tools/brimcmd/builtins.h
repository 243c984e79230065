#pragma once

#include <string_view>

#include "tools/brimcmd/builtin_plan.h"
#include "tools/brimcmd/line.h"
#include "tools/brimcmd/names.h"

/// A built-in command: finds the names of `command` (its first word the
/// command's name) through `names`, makes the checks that only look, and
/// gives its plan. It neither writes nor changes anything: its action does.
using Builtin = BuiltinPlan (*)(const Command& command, Names& names);

/// One built-in command.
struct BuiltinCommand {
  /// Its name in upper case.
  std::string_view name;
  Builtin plan;
  /// Set for a command that changes nothing but the interpreter, which a dry
  /// run therefore still carries out when it stands alone on its line.
  bool acts_in_dry_run = false;
};

/// The built-in command that `name` names, in any letter case, or nullptr
/// when it names none:
///
/// - COPY source destination: see PlanCopy.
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
///
/// CD, CHDIR, EXIT and a drive act in a dry run.
const BuiltinCommand* FindBuiltin(std::string_view name);
