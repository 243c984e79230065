// libFuzzer target over the DOS name parser and resolver, against a small
// tree made at start in a temporary directory: two drives, a directory
// outside both, and links from the drives into each other, out of them, to
// nowhere and to themselves. Whatever the name, and wherever the lookup
// starts, what it finds lies at or below a drive's root (or below the
// current directory, where no drive holds it) and has no link on its way.
//
// The first byte picks the current directory and the kind of lookup; the
// rest is the name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"

namespace fs = std::filesystem;

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

struct Fixture {
  fs::path top;
  std::string drive_c;
  std::string drive_d;
  Environment environment;
  std::array<std::string, 5> places;
};

// Made once, removed at exit.
const Fixture& Tree() {
  static const Fixture fixture = [] {
    Fixture f;
    std::string pattern = (fs::temp_directory_path() / "brim_dos_names_fuzz_XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr);
    f.top = fs::canonical(pattern);
    for (const char* dir : {"c/msgs/tech", "c/msgs/Tech", "c/node", "d/areas/a", "outside/deep"}) {
      fs::create_directories(f.top / dir);
    }
    for (const char* file : {"c/msgs/tech/2.msg", "c/node/BSWP.DAT", "c/node/bswp.dat",
                             "d/areas/a/Lastread", "outside/secret", "outside/deep/2.msg"}) {
      std::ofstream(f.top / file) << "x";
    }
    fs::create_directory_symlink(f.top / "outside", f.top / "c/msgs/away");
    fs::create_directory_symlink("../../outside/deep", f.top / "c/msgs/up");
    fs::create_directory_symlink(f.top / "d/areas", f.top / "c/msgs/other");
    fs::create_directory_symlink(f.top / "c/msgs/tech", f.top / "c/msgs/near");
    fs::create_symlink(f.top / "outside/secret", f.top / "c/node/secret");
    fs::create_symlink(f.top / "c/node/BSWP.DAT", f.top / "c/node/template");
    fs::create_symlink(f.top / "nowhere", f.top / "c/node/dangling");
    fs::create_symlink("loop", f.top / "c/node/loop");
    fs::create_directory_symlink("/", f.top / "d/root");
    fs::create_directory_symlink(f.top / "c", f.top / "outside/drive");
    f.drive_c = (f.top / "c").string();
    f.drive_d = (f.top / "d").string();
    f.environment = {"DOS_DRIVE_C=" + f.drive_c, "DOS_DRIVE_d=" + (f.top / "outside").string(),
                     "DOS_DRIVE_D=" + f.drive_d, "DOS_DRIVE_=/", "DOS_DRIVE_CC=/"};
    f.places = {f.drive_c + "/msgs/tech", f.drive_c, f.drive_d + "/areas",
                (f.top / "outside/deep").string(), f.top.string()};
    // Kept apart from the fixture, which is gone by the time this runs.
    static std::string made;
    made = f.top.string();
    std::atexit([] {
      std::error_code error;
      fs::remove_all(made, error);
    });
    return f;
  }();
  return fixture;
}

bool IsBeneath(std::string_view path, std::string_view root) {
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

// `path` with its links taken out, as far as it exists.
std::string Real(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const Fixture& tree = Tree();
  const std::string& here = tree.places[bytes[0] % tree.places.size()];
  int kind = (bytes[0] / tree.places.size()) % 3;
  std::string_view name(reinterpret_cast<const char*>(bytes) + 1, size - 1);

  if (std::optional<DosName> parsed = ParseDosName(name)) {
    for (std::string_view component : parsed->components) {
      Require(!component.empty() && component.find_first_of("\\/") == std::string_view::npos);
    }
  }

  // The fuzzer reads its corpus by names relative to where it started.
  static const std::string started = fs::current_path().string();
  Require(::chdir(here.c_str()) == 0);
  HostName found = kind == 0   ? ResolveDosName(name, tree.environment)
                   : kind == 1 ? ResolveDosNameToCreate(name, tree.environment)
                               : ResolveDosNameForProgram(name, tree.environment);
  Require(::chdir(started.c_str()) == 0);
  if (!found.status.Succeeded()) {
    return 0;
  }
  bool in_a_drive = IsBeneath(here, tree.drive_c) || IsBeneath(here, tree.drive_d);
  // Where the name may lead: a drive, or the current directory where no
  // drive holds it.
  auto allowed = [&](const std::string& path) {
    return IsBeneath(path, tree.drive_c) || IsBeneath(path, tree.drive_d) ||
           (!in_a_drive && IsBeneath(path, here));
  };
  Require(found.path.find('\0') == std::string::npos);
  Require(found.path.starts_with('/'));
  Require(allowed(found.root) && IsBeneath(found.path, found.root));
  struct stat st {};
  bool exists = ::lstat(found.path.c_str(), &st) == 0;
  bool link = exists && S_ISLNK(st.st_mode);
  if (exists && !link) {
    // What is there has no link on its way.
    Require(Real(found.path) == found.path);
  } else {
    // A name to create, or for a file to replace a link kept as the name
    // itself: its directory is in a drive and has no link on its way.
    Require(kind == 1 || (kind == 2 && !link));
    std::string directory = fs::path(found.path).parent_path().string();
    Require(Real(directory) == directory && allowed(directory));
  }
  return 0;
}
