#include "tools/brimcmd/lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "dos/dos_names.h"

namespace {

bool IsProgram(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> SearchDirectories(const Environment& environment) {
  std::vector<std::string> directories{"."};
  std::string_view path = EnvironmentValueOrEmpty(environment, "PATH");
  while (!path.empty()) {
    std::size_t end = path.find(':');
    std::string_view directory = path.substr(0, end);
    directories.emplace_back(directory.empty() ? "." : directory);
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return directories;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view word, const Environment& environment,
                                       std::vector<CaseChoice>* choices) {
  if (word.empty()) {
    return std::nullopt;
  }
  if (word.starts_with('/')) {
    // A host path, taken as it stands as a POSIX shell takes it.
    std::string path(word);
    return IsProgram(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  if (IsDosPath(word)) {
    HostName host = ResolveDosName(word, environment, choices);
    if (host.status.Succeeded() && IsProgram(host.path)) {
      return host.path;
    }
    return std::nullopt;
  }
  // Each way of matching goes through every directory before the next, more
  // costly one is tried: a program named in the wrong case costs a stat per
  // directory, and no directory is read unless both cheap ways miss.
  std::vector<std::string> directories = SearchDirectories(environment);
  for (NameMatch match : kMatchOrder) {
    for (const std::string& directory : directories) {
      std::optional<std::string> found = FindHostEntry(directory, word, match);
      if (found && IsProgram(*found)) {
        return found;
      }
    }
  }
  return std::nullopt;
}
