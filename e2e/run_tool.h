#pragma once

#include <string>
#include <vector>

/// Runs `argv` (the program found on PATH) without a shell, with this
/// process's environment, and waits for it to end. Gives what it wrote to
/// standard output; empty when it could not be started.
std::string RunTool(const std::vector<std::string>& argv);
