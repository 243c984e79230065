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

}  // namespace
