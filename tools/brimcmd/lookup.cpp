#include "tools/brimcmd/lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/dos_names.h"

namespace {

bool IsProgram(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindIn(const std::string& path_name, const Environment& environment) {
  HostName host = ResolveDosName(path_name, environment);
  if (host.status.ok() && IsProgram(host.path)) {
    return host.path;
  }
  return std::nullopt;
}

std::vector<std::string> SearchDirectories(const Environment& environment) {
  std::vector<std::string> directories{"."};
  std::string_view path = EnvironmentValue(environment, "PATH").value_or("");
  while (!path.empty()) {
    std::size_t end = path.find(':');
    std::string_view directory = path.substr(0, end);
    directories.emplace_back(directory.empty() ? "." : directory);
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return directories;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view word, const Environment& environment) {
  if (word.empty()) {
    return std::nullopt;
  }
  bool is_path =
      word.find_first_of("\\/") != std::string_view::npos || (word.size() >= 2 && word[1] == ':');
  if (is_path) {
    return FindIn(std::string(word), environment);
  }
  for (const std::string& directory : SearchDirectories(environment)) {
    if (auto found = FindIn(directory + "/" + std::string(word), environment)) {
      return found;
    }
  }
  return std::nullopt;
}
