#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <memory>

#include "platform/dos_names.h"

namespace {

constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kInvalidDrive = 15;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

// The entry of `directory` that matches `name` regardless of case, the first
// in byte order when several do; empty when none does.
std::string FindIgnoringCase(const std::string& directory, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.empty() ? "." : directory.c_str()),
                                          ::closedir);
  std::string best;
  if (!dir) {
    return best;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  return best;
}

HostName Resolve(std::string_view name, const Environment& environment, bool to_create) {
  std::string path;
  if (name.size() >= 2 && name[1] == ':') {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    auto root = EnvironmentValue(environment, std::string("DOS_DRIVE_") + letter);
    if (!std::isalpha(static_cast<unsigned char>(letter)) || !root || root->empty()) {
      return {CallResult::System(kInvalidDrive), {}};
    }
    path = *root;
    name.remove_prefix(2);
  } else if (!name.empty() && IsSeparator(name.front())) {
    path = "/";
  }

  while (true) {
    while (!name.empty() && IsSeparator(name.front())) {
      name.remove_prefix(1);
    }
    if (name.empty()) {
      break;
    }
    std::size_t end = 0;
    while (end < name.size() && !IsSeparator(name[end])) {
      ++end;
    }
    std::string_view component = name.substr(0, end);
    name.remove_prefix(end);
    bool last = name.find_first_not_of("\\/") == std::string_view::npos;

    if (!path.empty() && !IsDirectory(path)) {
      return {CallResult::System(kPathNotFound), {}};
    }
    std::string exact = Join(path, component);
    if (component == "." || component == ".." || Exists(exact)) {
      path = std::move(exact);
      continue;
    }
    std::string found = FindIgnoringCase(path, component);
    if (!found.empty()) {
      path = Join(path, found);
    } else if (!last) {
      return {CallResult::System(kPathNotFound), {}};
    } else if (to_create) {
      path = std::move(exact);
    } else {
      return {CallResult::System(kFileNotFound), {}};
    }
  }
  if (path.empty()) {
    path = ".";
  }
  return {CallResult::Ok(), path};
}

}  // namespace

HostName ResolveDosName(std::string_view dos_name, const Environment& environment) {
  return Resolve(dos_name, environment, false);
}

HostName ResolveDosNameToCreate(std::string_view dos_name, const Environment& environment) {
  return Resolve(dos_name, environment, true);
}
