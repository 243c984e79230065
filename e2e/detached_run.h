#pragma once

#include <string>

#include "e2e/tmux_screen.h"

/// What a program run without a terminal left.
struct DetachedRun {
  /// The exit status, or -1 when the program did not exit by itself.
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

/// Runs `command` (its width and height unused) as cron would: in a session
/// of its own with no controlling terminal, standard input from /dev/null,
/// standard output and standard error caught. Waits for it to end.
DetachedRun RunDetached(const TerminalCommand& command);
