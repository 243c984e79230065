#include "tools/brimcmd/names.h"

#include <cctype>

namespace {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;

}  // namespace

bool IsNullDevice(std::string_view name) {
  while (name.ends_with(':')) {
    name.remove_suffix(1);
  }
  if (std::size_t cut = name.find_last_of("\\/:"); cut != std::string_view::npos) {
    name.remove_prefix(cut + 1);
  }
  name = name.substr(0, name.find('.'));
  return name.size() == 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'N' &&
         std::toupper(static_cast<unsigned char>(name[1])) == 'U' &&
         std::toupper(static_cast<unsigned char>(name[2])) == 'L';
}

HostName HostFile(std::string_view name, const Environment& environment, bool to_create) {
  if (IsNullDevice(name)) {
    return {CallResult::Ok(), "/dev/null"};
  }
  return to_create ? ResolveDosNameToCreate(name, environment) : ResolveDosName(name, environment);
}

std::string HostArgument(std::string_view argument, const Environment& environment) {
  bool dos_path = argument.size() >= 3 &&
                  std::isalpha(static_cast<unsigned char>(argument[0])) != 0 &&
                  argument[1] == ':' && argument[2] == '\\';
  if (dos_path) {
    HostName host = HostFile(argument, environment, true);
    if (host.status.ok()) {
      return host.path;
    }
  }
  return std::string(argument);
}

std::string_view LookupFailure(const CallResult& status) {
  switch (status.system_code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Invalid drive";
  }
}
