#include "tools/brimcmd/names.h"

#include "tools/brimcmd/lookup.h"

HostName Names::File(std::string_view name) {
  if (IsNullDevice(name)) {
    return {CallResult::Ok(), "/dev/null"};
  }
  return ResolveDosName(name, environment_, notes_);
}

HostName Names::NewFile(std::string_view name) {
  if (IsNullDevice(name)) {
    return {CallResult::Ok(), "/dev/null"};
  }
  return ResolveDosNameToCreate(name, environment_, notes_);
}

HostName Names::NewFileIn(const std::string& directory, std::string_view leaf) {
  // "./" keeps a relative directory from reading as a drive ("a:b").
  std::string inside =
      (directory.starts_with('/') ? "" : "./") + directory + "/" + std::string(leaf);
  return ResolveDosNameToCreate(inside, environment_, notes_);
}

std::optional<std::string> Names::Program(std::string_view word) {
  return FindProgram(word, environment_, notes_);
}

std::string Names::Argument(std::string_view argument) {
  if (IsDosPath(argument)) {
    HostName host = NewFile(argument);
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
