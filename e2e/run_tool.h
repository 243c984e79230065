#pragma once

#include <string>
#include <vector>

/// What a tool left when it ended.
struct ToolRun {
  /// Its exit status; -1 when it could not be started or was ended by a signal.
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

/// Runs `argv` (the program found on PATH) without a shell, with this
/// process's environment and standard input, and waits for it to end.
ToolRun RunTool(const std::vector<std::string>& argv);
