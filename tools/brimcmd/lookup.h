#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "platform/environment.h"

/// The host program file that a command word names, as a DOS interpreter
/// finds it. A DOS path (see IsDosPath) is found through the DOS-name
/// mapping. Any other word is looked for in the current directory, then in
/// each directory of the environment's PATH (host paths, separated by ":",
/// taken as they stand): first the exact name in every one of them, then the
/// name in lower case in every one, and only then without regard to letter
/// case (see NameMatch). Only a regular file that may be executed counts.
/// nullopt when there is none. The lookup of a DOS path notes its case
/// choices in `choices` when it is given.
std::optional<std::string> FindProgram(std::string_view word, const Environment& environment,
                                       std::vector<CaseChoice>* choices);
