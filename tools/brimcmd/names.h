#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "platform/environment.h"

/// The host file that a file name of a command line names: /dev/null for the
/// null device, else the name found through the DOS-name mapping. With
/// `to_create`, a missing last component keeps its name as written. Case
/// choices are noted in `choices` when it is given (see ResolveDosName).
HostName HostFile(std::string_view name, const Environment& environment, bool to_create,
                  std::vector<CaseChoice>* choices);

/// An argument for a host program: a DOS path (see IsDosPath) becomes its
/// host path, found by ResolveDosNameForProgram; every other argument, and a
/// DOS path whose directory cannot be found, stays as it is.
std::string HostArgument(std::string_view argument, const Environment& environment,
                         std::vector<CaseChoice>* choices);

/// What a failed name lookup tells the operator: "File not found", "Path not
/// found" or "Invalid drive".
std::string_view LookupFailure(const CallResult& status);
