// libFuzzer target over brimareas' converter: whatever list it is given,
// each area the sweep reads from what it writes is a line it made, begins
// with a drive, a colon and a backslash, lies within the window, holds no
// unsafe character and leads to a directory within the drives' roots.
//
// The input's first byte picks the options; in the rest, "@" stands for the
// fixture tree, so that paths into it, through its links and past its
// directories with blanks are easy to reach.

#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/area_rules.h"
#include "dos/dos_names.h"
#include "fakes/fake_files.h"
#include "run/area_list.h"
#include "services/text_input.h"
#include "tools/brimareas/convert.h"
#include "tools/brimareas/lines.h"

namespace fs = std::filesystem;

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

std::string RealPath(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  return ::realpath(path.c_str(), buffer.data()) != nullptr ? std::string(buffer.data())
                                                            : std::string();
}

// Drives C: and D:, areas in both, a directory with a blank, one in mixed
// case, a link within the drives and one out of them.
struct Fixture {
  Fixture() {
    root = fs::temp_directory_path() / ("brimareas_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* dir : {"c/msgs/netmail", "c/msgs/Bad", "c/msgs/tech", "c/msgs/with space",
                            "c/msgs/with", "d/far", "outside/victim"}) {
      fs::create_directories(root / dir);
    }
    fs::create_directory_symlink(root / "outside", root / "c/out");
    fs::create_directory_symlink(root / "d", root / "c/msgs/tod");
    environment = {"DOS_DRIVE_C=" + (root / "c").string(), "DOS_DRIVE_D=" + (root / "d").string()};
    drives = ReadDriveMap(environment);
    for (const MappedDrive& drive : drives.drives) {
      real_roots.push_back(RealPath(drive.root));
    }
  }
  ~Fixture() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  fs::path root;
  Environment environment;
  DriveMap drives;
  std::vector<std::string> real_roots;
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

// The areas that the sweep reads from `list`, as it reads AREAS.BBS.
std::vector<std::string> SweptAreas(const std::string& list) {
  FakeFiles files;
  ErrorState errors;
  TextInput input(files, errors);
  files.Add("AREAS.BBS", list);
  std::vector<std::string> paths;
  try {
    input.OpenForInput(1, "AREAS.BBS", Site::kAreasOpen);
    while (!input.EndOfFile(1, Site::kAreasEndTest)) {
      if (auto path = AreaPath(input.ReadItem(1, Site::kAreasRead))) {
        paths.emplace_back(*path);
      }
    }
  } catch (const FatalError&) {
    // A list that stops the sweep is no list to write.
    Require(false);
  }
  return paths;
}

// Whether the DOS path `path` leads to a directory within the drives' roots:
// through its components, none of them climbing, and, where it is there,
// through the links on the disk.
bool WithinTheDrives(const Fixture& fixture, const std::string& path) {
  std::optional<DosName> name = ParseDosName(path);
  if (!name || !name->rooted || !fixture.drives.RootOf(name->drive)) {
    return false;
  }
  for (std::string_view component : name->components) {
    if (component == "." || component == "..") {
      return false;
    }
  }
  HostName host = ResolveDosName(path, fixture.environment);
  if (!host.status.Succeeded()) {
    return true;
  }
  std::string real = RealPath(host.path);
  for (const std::string& root : fixture.real_roots) {
    if (real == root || real.starts_with(root + "/")) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Fixture& fixture = TheFixture();
  if (size == 0) {
    return 0;
  }
  std::string source;
  for (std::size_t i = 1; i < size; ++i) {
    char c = static_cast<char>(bytes[i]);
    source += c == '@' ? fixture.root.string() : std::string(1, c);
  }
  FrontAreas front;
  if ((bytes[0] & 1) != 0) {
    front.netmail = (fixture.root / "c/MSGS/NETMAIL").string();
  }
  if ((bytes[0] & 2) != 0) {
    front.bad = (fixture.root / "c/msgs/bad").string();
  }
  std::vector<std::string> skip;
  if ((bytes[0] & 4) != 0) {
    skip.emplace_back("tech");
  }

  std::string written;
  AreaListConverter converter(
      fixture.drives, front, skip, [&](std::string_view text) { written += text; },
      [](const std::string& message) { Require(!message.empty()); });
  LineSplitter lines([&](std::int64_t number, std::string_view text, bool too_long) {
    if (!too_long) {
      converter.TextLine(number, text);
    }
  });
  lines.Feed(source);
  lines.Finish();
  ConvertedList list = converter.Finish();
  Require(list.front_at <= written.size());
  written.insert(list.front_at, list.front);

  // The lines that begin with a drive, a colon and a backslash are the areas
  // written, and every other line names none.
  std::vector<std::string> made;
  for (std::size_t at = 0; at < written.size();) {
    std::size_t end = written.find("\r\n", at);
    Require(end != std::string::npos);
    std::string_view line(written.data() + at, end - at);
    if (line.size() >= 3 && line[0] >= 'A' && line[0] <= 'Z' && line.substr(1, 2) == ":\\") {
      std::size_t blank = line.find(' ');
      Require(blank != std::string_view::npos);
      made.emplace_back(line.substr(0, blank));
    }
    at = end + 2;
  }
  Require(SweptAreas(written) == made);
  for (const std::string& path : made) {
    Require(path.size() <= kLongestAreaPath);
    Require(IsSafeAreaPath(path));
    Require(WithinTheDrives(fixture, path));
  }
  return 0;
}
