/*
 * Turns the words of a command line into host paths. File, NewFile and ForWriting answer the null
 * device themselves before the DOS-name mapping is asked, and otherwise each goes to its own
 * resolver. The lookups share one environment and one list for case choices, passed as a null
 * pointer when choices are not to be noted.
 */
#include "tools/brimcmd/names.h"

#include "tools/brimcmd/lookup.h"

namespace {

HostName NullDevice() {
  return {CallResult::Ok(), "/dev/null", "/dev"};
}

}  // namespace

HostName Names::File(std::string_view name) {
  if (IsNullDevice(name)) {
    return NullDevice();
  }
  return ResolveDosName(name, environment_, notes_);
}

HostName Names::NewFile(std::string_view name) {
  if (IsNullDevice(name)) {
    return NullDevice();
  }
  return ResolveDosNameToCreate(name, environment_, notes_);
}

HostName Names::ForWriting(std::string_view name) {
  if (IsNullDevice(name)) {
    return NullDevice();
  }
  return ResolveDosNameForProgram(name, environment_, notes_);
}

HostName Names::NewFileIn(std::string_view directory, std::string_view leaf) {
  // The place in the directory is a DOS name too, so that a link on the way
  // is followed only into a drive.
  std::string inside(directory);
  // A bare drive takes no separator: C: with A.TXT gives C:A.TXT, since C:\A.TXT would name the
  // root.
  if (!IsDriveAlone(directory) && !directory.ends_with('\\') && !directory.ends_with('/')) {
    inside += '\\';
  }
  inside += leaf;
  return ResolveDosNameToCreate(inside, environment_, notes_);
}

std::optional<std::string> Names::Program(std::string_view word) {
  return FindProgram(word, environment_, notes_);
}

std::string Names::Argument(std::string_view argument) {
  // A failed lookup falls through, so Q:\MSGS without a drive Q reaches the program unchanged and
  // is no error.
  if (IsDosPath(argument)) {
    if (HostName host = ForWriting(argument); host.status.Succeeded()) {
      return host.path;
    }
  }
  return std::string(argument);
}

std::string_view LookupFailure(const CallResult& status) {
  // Pass only a failed status: whatever is not one of the two codes below reads as an invalid
  // drive.
  switch (static_cast<DosCode>(status.system_code)) {
    case DosCode::kFileNotFound:
      return "File not found";
    case DosCode::kPathNotFound:
      return "Path not found";
    default:
      return "Invalid drive";
  }
}
