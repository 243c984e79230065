#pragma once

#include <string_view>

#include "tools/brimcmd/builtins.h"

/// Carries out one command line in `session`: each command with its
/// redirections, the commands of a pipe side by side, each output feeding the
/// next command's input. A built-in command alone on its line runs in the
/// interpreter itself; in a pipe it runs in a process of its own, so that a
/// CD or EXIT there changes nothing. Any other command word names a program
/// (see FindProgram), started directly with the words as its arguments, DOS
/// paths turned into host paths (see HostArgument); nothing is ever handed to
/// a shell. Gives the status of the last command: the program's exit status,
/// 128 plus the signal that ended it, or 1 for a command that could not be
/// carried out ("Bad command or file name" for an unknown one).
int RunLine(std::string_view line, Session& session);

/// As RunLine, for the one line the interpreter was started to carry out
/// ("/C"): a line that is one command naming a program, without a pipe, has
/// the program take the interpreter's place (exec) once its redirections are
/// on standard input and output, so the interpreter's parent sees the
/// program's own end, a signal included. Returns only when the line was
/// something else or the program could not be started, with RunLine's status.
int RunLastLine(std::string_view line, Session& session);
