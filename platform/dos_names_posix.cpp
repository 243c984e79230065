#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "dos/ascii_case.h"
#include "dos/dos_names.h"
#include "dos/drive_map.h"

namespace {

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

// What a host name is, the name itself and not what a link there leads to.
enum class Kind { kMissing, kDirectory, kLink, kOther };

Kind KindOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.empty() ? "." : path.c_str(), &st) != 0) {
    return Kind::kMissing;
  }
  if (S_ISLNK(st.st_mode)) {
    return Kind::kLink;
  }
  return S_ISDIR(st.st_mode) ? Kind::kDirectory : Kind::kOther;
}

// `path` with every link, "." and ".." taken out, as the host finds it; nullopt
// when some part of it is missing.
std::optional<std::string> WithoutLinks(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
  if (!real) {
    return std::nullopt;
  }
  return std::string(real.get());
}

// True when `path` is `root` or lies below it; both are without links.
bool IsBeneath(std::string_view path, std::string_view root) {
  if (root == "/") {
    return path.starts_with('/');
  }
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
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

// The mapped drives whose directories are there, each root as the host finds
// it without links.
std::vector<MappedDrive> DrivesThere(const DriveMap& map) {
  std::vector<MappedDrive> there;
  for (const MappedDrive& drive : map.drives) {
    std::optional<std::string> root = WithoutLinks(drive.root);
    if (root && KindOf(*root) == Kind::kDirectory) {
      there.push_back({drive.letter, std::move(*root)});
    }
  }
  return there;
}

// The deepest of `roots` that is `path` or one of its parents.
const std::string* DeepestRootOf(const std::string& path, const std::vector<std::string>& roots) {
  const std::string* deepest = nullptr;
  for (const std::string& root : roots) {
    if (IsBeneath(path, root) && (deepest == nullptr || root.size() > deepest->size())) {
      deepest = &root;
    }
  }
  return deepest;
}

// What is made of the last component of a name.
enum class Last {
  kExisting,  // it must be there; a link there is followed
  kToCreate,  // it may be missing; a link there is the name itself
  kToHandOn,  // it may be missing; a link there is followed
};

HostName Failure(DosCode code) {
  return {CallResult::System(code), {}, {}};
}

HostName Resolve(std::string_view name, const Environment& environment, Last last,
                 std::vector<CaseChoice>* choices) {
  // The host would cut the name at a NUL byte, and so find another file
  // than the one named.
  if (name.find('\0') != std::string_view::npos) {
    return Failure(DosCode::kFileNotFound);
  }
  std::optional<DosName> parsed = ParseDosName(name);
  if (!parsed) {
    return Failure(DosCode::kPathNotFound);
  }
  DriveMap map = ReadDriveMap(environment);
  std::vector<MappedDrive> drives = DrivesThere(map);
  std::vector<std::string> roots;
  roots.reserve(drives.size() + 1);
  for (const MappedDrive& drive : drives) {
    roots.push_back(drive.root);
  }
  // The name starts at `path` and climbs no higher than `floor`: its drive's
  // root, or for a name without a drive, the root of the current drive, or
  // the current directory when no drive holds that.
  std::string path;
  std::string floor;
  if (parsed->drive != 0) {
    if (!map.RootOf(parsed->drive)) {
      return Failure(DosCode::kInvalidDrive);
    }
    auto drive = std::find_if(drives.begin(), drives.end(),
                              [&](const MappedDrive& d) { return d.letter == parsed->drive; });
    if (drive == drives.end()) {
      return Failure(DosCode::kPathNotFound);
    }
    path = floor = drive->root;
  } else {
    std::optional<std::string> here = WithoutLinks(".");
    if (!here) {
      return Failure(DosCode::kPathNotFound);
    }
    const std::string* current = DeepestRootOf(*here, roots);
    if (parsed->rooted && current == nullptr) {
      return Failure(DosCode::kPathNotFound);
    }
    floor = current != nullptr ? *current : *here;
    path = parsed->rooted ? floor : *here;
    if (current == nullptr) {
      roots.push_back(floor);
    }
  }

  Kind kind = Kind::kDirectory;
  // ".." goes back to the directory the name came from, as on DOS, where no
  // link leads elsewhere. The path before each component entered:
  std::vector<std::string> entered;
  for (std::size_t i = 0; i < parsed->components.size(); ++i) {
    std::string_view component = parsed->components[i];
    bool is_last = i + 1 == parsed->components.size();
    if (kind != Kind::kDirectory) {
      return Failure(DosCode::kPathNotFound);
    }
    if (component == ".") {
      continue;
    }
    if (component == "..") {
      if (!entered.empty()) {
        path = std::move(entered.back());
        entered.pop_back();
      } else if (path == floor) {
        return Failure(DosCode::kPathNotFound);
      } else {
        // Only a name without a root climbs above where it started;
        // ParseDosName refuses the others. `path` has no link, so its parent
        // is where ".." leads.
        path.resize(std::max<std::size_t>(path.rfind('/'), 1));
      }
      continue;
    }
    std::optional<std::pair<std::string, Kind>> found;
    for (NameMatch match : kMatchOrder) {
      if ((found = Find(path, component, match))) {
        break;
      }
    }
    if (!found) {
      if (!is_last) {
        return Failure(DosCode::kPathNotFound);
      }
      if (last == Last::kExisting) {
        return Failure(DosCode::kFileNotFound);
      }
      path = Join(path, component);
      break;
    }
    if (choices != nullptr) {
      NoteCaseChoice(path, found->first, choices);
    }
    entered.push_back(std::move(path));
    path = std::move(found->first);
    kind = found->second;
    if (kind == Kind::kLink && !(is_last && last == Last::kToCreate)) {
      // A link is followed only where it leads to a drive; anywhere else it
      // is as good as missing.
      std::optional<std::string> target = WithoutLinks(path);
      if (!target || DeepestRootOf(*target, roots) == nullptr) {
        return Failure(is_last ? DosCode::kFileNotFound : DosCode::kPathNotFound);
      }
      path = std::move(*target);
      kind = KindOf(path);
    }
  }
  // Every way above keeps `path` at or below one of the roots.
  return {CallResult::Ok(), path, *DeepestRootOf(path, roots)};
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
  return Resolve(dos_name, environment, Last::kExisting, choices);
}

HostName ResolveDosNameToCreate(std::string_view dos_name, const Environment& environment,
                                std::vector<CaseChoice>* choices) {
  return Resolve(dos_name, environment, Last::kToCreate, choices);
}

HostName ResolveDosNameForProgram(std::string_view dos_name, const Environment& environment,
                                  std::vector<CaseChoice>* choices) {
  return Resolve(dos_name, environment, Last::kToHandOn, choices);
}
