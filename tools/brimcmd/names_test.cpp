#include "tools/brimcmd/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

TEST(NamesTest, DosPathArgumentsBecomeHostPaths) {
  TestDirectory dir("names");
  const fs::path& root = dir.Path();
  fs::create_directories(root / "msgs" / "tech");
  std::ofstream(root / "msgs" / "tech" / "2.msg") << "x";
  Environment environment = {"DOS_DRIVE_C=" + root.string()};
  struct Case {
    std::string argument;
    std::string host;
  } cases[] = {
      {"C:\\MSGS\\TECH", (root / "msgs/tech").string()},
      {"c:\\msgs\\tech\\2.MSG", (root / "msgs/tech/2.msg").string()},
      {"C:\\MSGS\\TECH\\Lastread", (root / "msgs/tech/Lastread").string()},
      {"C:\\MSGS\\NUL", "/dev/null"},
      // Every form of a DOS path, as for a program name.
      {"C:/MSGS/TECH", (root / "msgs/tech").string()},
      {"C:MSGS\\TECH", (root / "msgs/tech").string()},
      {"C:MSGS", (root / "msgs").string()},
      // Left alone: no such directory, no mapped drive, no DOS path at all.
      {"C:\\NONE\\TECH", "C:\\NONE\\TECH"},
      {"Q:\\MSGS", "Q:\\MSGS"},
      {"C:\\..\\MSGS", "C:\\..\\MSGS"},
      // Switches stay switches, even where the host's root has that name.
      {"/D14", "/D14"},
      {"/TMP", "/TMP"},
      {"/A/B", "/A/B"},
      {"-v", "-v"},
      {"MSGS\\TECH", "MSGS\\TECH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(environment, false).Argument(c.argument), c.host) << c.argument;
  }
}

// A program is handed where a name leads, never a link, and nothing outside
// the drives; a relative name becomes an absolute path, so that it cannot
// read as an option.
TEST(NamesTest, ArgumentsAreHostPathsWithoutLinksInTheDrives) {
  TestDirectory dir("names");
  const fs::path& root = dir.Path();
  fs::create_directories(root / "drive" / "msgs" / "tech");
  fs::create_directories(root / "drive" / "--delete" / "x");
  fs::create_directories(root / "outside");
  fs::create_directory_symlink(root / "drive/msgs/tech", root / "drive/msgs/near");
  fs::create_directory_symlink(root / "outside", root / "drive/msgs/away");
  Environment environment = {"DOS_DRIVE_C=" + (root / "drive").string()};
  fs::path old = fs::current_path();
  fs::current_path(root / "drive");
  struct Case {
    std::string argument;
    std::string host;
  } cases[] = {
      {"C:\\MSGS\\NEAR", (root / "drive/msgs/tech").string()},
      {"C:\\MSGS\\NEAR\\NEW", (root / "drive/msgs/tech/NEW").string()},
      {"C:\\MSGS\\AWAY", "C:\\MSGS\\AWAY"},
      {"C:\\MSGS\\AWAY\\NEW", "C:\\MSGS\\AWAY\\NEW"},
      {"--delete\\x", (root / "drive/--delete/x").string()},
      {"msgs\\near", (root / "drive/msgs/tech").string()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(environment, false).Argument(c.argument), c.host) << c.argument;
  }
  fs::current_path(old);
}

}  // namespace
