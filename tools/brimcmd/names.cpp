#include "tools/brimcmd/names.h"

HostName HostFile(std::string_view name, const Environment& environment, bool to_create,
                  std::vector<CaseChoice>* choices) {
  if (IsNullDevice(name)) {
    return {CallResult::Ok(), "/dev/null", "/dev"};
  }
  return to_create ? ResolveDosNameToCreate(name, environment, choices)
                   : ResolveDosName(name, environment, choices);
}

std::string HostArgument(std::string_view argument, const Environment& environment,
                         std::vector<CaseChoice>* choices) {
  if (IsDosPath(argument)) {
    HostName host = IsNullDevice(argument)
                        ? HostFile(argument, environment, false, choices)
                        : ResolveDosNameForProgram(argument, environment, choices);
    if (host.status.Succeeded()) {
      return host.path;
    }
  }
  return std::string(argument);
}

std::string_view LookupFailure(const CallResult& status) {
  switch (static_cast<DosCode>(status.system_code)) {
    case DosCode::kFileNotFound:
      return "File not found";
    case DosCode::kPathNotFound:
      return "Path not found";
    default:
      return "Invalid drive";
  }
}
