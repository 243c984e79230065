#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/log_file.h"
#include "tools/brimcmd/session.h"

/// How the interpreter carries its lines out and reports them, as
/// BRIMCMD_DRY_RUN and BRIMCMD_LOG ask.
struct Reporting {
  /// A dry run: each line is planned (see MakePlan) and reported, to the log
  /// or else to standard error, with "dry run" in place of its status; of
  /// the plan, only a built-in that acts in a dry run (see BuiltinCommand)
  /// is carried out, and only when it stands alone on its line.
  bool dry_run = false;
  /// Where each line's plan and outcome are appended (see FormatLogLine);
  /// none for no log.
  std::optional<LogFile> log;
  /// The log's name as BRIMCMD_LOG gives it, for telling that a write to it
  /// failed.
  std::string log_name;
};

/// Carries out one command line in `session`: plans it (see MakePlan), then
/// carries the plan out: each command with its redirections, the commands
/// of a pipe side by side, each output feeding the next command's input. A
/// built-in command alone on its line runs in the interpreter itself; in a
/// pipe it runs in a process of its own, so that a CD or EXIT there changes
/// nothing. A program is started directly with its arguments; nothing is
/// ever handed to a shell. A command that cannot be carried out is told on
/// standard error, and the others of its pipe still run. Gives the status
/// of the last command: the program's exit status, 128 plus the signal that
/// ended it, or 1 for a command that could not be carried out.
int RunLine(std::string_view line, Session& session, const Reporting& reporting);

/// As RunLine, for the one line the interpreter was started to carry out
/// ("/C"): a line that is one command naming a program, neither logged nor
/// a dry run, has the program take the interpreter's place (exec) once its
/// redirections are on standard input and output, so the interpreter's
/// parent sees the program's own end, a signal included. Returns only when
/// the line was something else or the program could not be started, with
/// RunLine's status.
int RunLastLine(std::string_view line, Session& session, const Reporting& reporting);
