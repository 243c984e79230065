#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

/// The host program file that a command word names, as a DOS interpreter
/// finds it. A word holding a separator ("\" or "/") or a drive is a path,
/// found through the DOS-name mapping. Any other word is looked for in the
/// current directory, then in each directory of the environment's PATH
/// (separated by ":"), in each the exact name first, then the name without
/// regard to letter case. Only a regular file that may be executed counts.
/// nullopt when there is none.
std::optional<std::string> FindProgram(std::string_view word, const Environment& environment);
