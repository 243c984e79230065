#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dos/ascii_case.h"
#include "dos/dos_names.h"
#include "dos/drive_map.h"

namespace {

constexpr std::array<NameMatch, 3> kMatchOrder = {NameMatch::kExact, NameMatch::kLowerCase,
                                                  NameMatch::kAnyCase};

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

// What a host path is: missing, a directory, or something else.
enum class Kind { kMissing, kDirectory, kOther };

Kind KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) {
    return Kind::kMissing;
  }
  return S_ISDIR(st.st_mode) ? Kind::kDirectory : Kind::kOther;
}

// The entries of `directory` that match `name` regardless of case, in byte
// order.
std::vector<std::string> CaseVariants(const std::string& directory, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.empty() ? "." : directory.c_str()),
                                          ::closedir);
  std::vector<std::string> variants;
  if (!dir) {
    return variants;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name)) {
      variants.emplace_back(candidate);
    }
  }
  std::sort(variants.begin(), variants.end());
  return variants;
}

std::optional<std::string> ScanIgnoringCase(const std::string& directory, std::string_view name) {
  std::vector<std::string> variants = CaseVariants(directory, name);
  if (variants.empty()) {
    return std::nullopt;
  }
  return std::move(variants.front());
}

// Adds to `choices` the entry `found` of `directory` when others match its
// name as well, letter case aside.
void NoteCaseChoice(const std::string& directory, const std::string& found,
                    std::vector<CaseChoice>* choices) {
  // Join leaves the entry's name after the last slash (npos + 1 is 0).
  std::string name = found.substr(found.rfind('/') + 1);
  std::vector<std::string> others = CaseVariants(directory, name);
  std::erase(others, name);
  if (!others.empty()) {
    choices->push_back({found, std::move(others)});
  }
}

// The entry that `name` names under `match` and what it is; nullopt when
// there is none.
std::optional<std::pair<std::string, Kind>> Find(const std::string& directory,
                                                 std::string_view name, NameMatch match) {
  std::optional<std::string> entry;
  switch (match) {
    case NameMatch::kExact:
      entry = std::string(name);
      break;
    case NameMatch::kLowerCase:
      entry = AsciiLower(name);
      if (*entry == name) {
        return std::nullopt;  // the exact match has already missed
      }
      break;
    case NameMatch::kAnyCase:
      entry = ScanIgnoringCase(directory, name);
      break;
  }
  if (!entry) {
    return std::nullopt;
  }
  std::string path = Join(directory, *entry);
  Kind kind = KindOf(path);
  if (kind == Kind::kMissing) {
    return std::nullopt;
  }
  return std::make_pair(std::move(path), kind);
}

// How many directories the current directory lies below the root of the
// drive that holds it (the deepest root when drives nest), or nullopt when no
// drive holds it.
std::optional<std::size_t> DepthInItsDrive(const DriveMap& drives) {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  if (error) {
    return std::nullopt;
  }
  std::optional<std::size_t> depth;
  std::size_t deepest_root = 0;
  for (const MappedDrive& drive : drives.drives) {
    std::filesystem::path root = std::filesystem::canonical(drive.root, error);
    if (error) {
      continue;
    }
    auto [root_end, here_at] = std::mismatch(root.begin(), root.end(), here.begin(), here.end());
    if (root_end != root.end() || (depth && root.native().size() <= deepest_root)) {
      continue;
    }
    depth = static_cast<std::size_t>(std::distance(here_at, here.end()));
    deepest_root = root.native().size();
  }
  return depth;
}

HostName Resolve(std::string_view name, const Environment& environment, bool to_create,
                 std::vector<CaseChoice>* choices) {
  std::optional<DosName> parsed = ParseDosName(name);
  if (!parsed) {
    return {CallResult::System(DosCode::kPathNotFound), {}};
  }
  DriveMap drives = ReadDriveMap(environment);
  std::string path;
  if (parsed->drive != 0) {
    std::optional<std::string_view> root = drives.RootOf(parsed->drive);
    if (!root) {
      return {CallResult::System(DosCode::kInvalidDrive), {}};
    }
    path = *root;
  } else if (parsed->rooted) {
    path = "/";
  }
  if (parsed->components.empty()) {
    return {CallResult::Ok(), path.empty() ? "." : path};
  }

  Kind kind = KindOf(path);
  // ".." goes back to the directory the name came from, as on DOS, where no
  // link leads elsewhere: the host never sees a ".." that a link could carry
  // out of the drive. The length of `path` before each component entered:
  std::vector<std::size_t> entered;
  // How far a name without a root has climbed above the current directory.
  std::size_t climbed = 0;
  for (std::size_t i = 0; i < parsed->components.size(); ++i) {
    std::string_view component = parsed->components[i];
    bool last = i + 1 == parsed->components.size();
    if (kind != Kind::kDirectory) {
      return {CallResult::System(DosCode::kPathNotFound), {}};
    }
    if (component == ".") {
      continue;
    }
    if (component == ".." && !entered.empty()) {
      path.resize(entered.back());
      entered.pop_back();
      kind = Kind::kDirectory;
      continue;
    }
    if (component == "..") {
      // Only a name relative to the current directory gets here (ParseDosName
      // refuses the others); within a drive it may climb no higher than the
      // drive's root.
      std::optional<std::size_t> depth = DepthInItsDrive(drives);
      if (depth && ++climbed > *depth) {
        return {CallResult::System(DosCode::kPathNotFound), {}};
      }
      path = Join(path, "..");
      continue;
    }
    std::optional<std::pair<std::string, Kind>> found;
    for (NameMatch match : kMatchOrder) {
      if ((found = Find(path, component, match))) {
        break;
      }
    }
    entered.push_back(path.size());
    if (found) {
      if (choices != nullptr) {
        NoteCaseChoice(path, found->first, choices);
      }
      path = std::move(found->first);
      kind = found->second;
    } else if (!last) {
      return {CallResult::System(DosCode::kPathNotFound), {}};
    } else if (to_create) {
      path = Join(path, component);
    } else {
      return {CallResult::System(DosCode::kFileNotFound), {}};
    }
  }
  return {CallResult::Ok(), path.empty() ? "." : path};
}

}  // namespace

std::optional<std::string> FindHostEntry(const std::string& directory, std::string_view name,
                                         NameMatch match) {
  std::optional<std::pair<std::string, Kind>> found = Find(directory, name, match);
  if (!found) {
    return std::nullopt;
  }
  return std::move(found->first);
}

HostName ResolveDosName(std::string_view dos_name, const Environment& environment,
                        std::vector<CaseChoice>* choices) {
  return Resolve(dos_name, environment, false, choices);
}

HostName ResolveDosNameToCreate(std::string_view dos_name, const Environment& environment,
                                std::vector<CaseChoice>* choices) {
  return Resolve(dos_name, environment, true, choices);
}
