/*
 * Checks the lookup of DOS-style names against real files on disk. Before each test a small tree
 * is made under a temporary directory and drive C is mapped to it by an environment entry; the
 * tests then resolve names and compare the host path or the DOS code that comes back.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "msgs" / "tech");
    fs::create_directories(root_ / "Node");
    Touch("msgs/tech/2.msg");
    Touch("Node/BSWP.DAT");
    // Differs from the entry above only in letter case, so the host's file system must tell case
    // apart; otherwise both calls write one file and there is no choice left to test.
    Touch("Node/bswp.dat");
    // C is the one drive mapped here, so a name on Q: fails with 15 whatever the real environment
    // holds.
    environment_ = {"DOS_DRIVE_C=" + root_.string(), "PATH=/bin"};
  }

  void Touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  TestDirectory dir_{"dos_names"};
  // Members are initialised in the order they are declared: dir_ must stay above root_, which
  // takes its path from it.
  const fs::path root_ = dir_.path();
  Environment environment_;
};

TEST_F(DosNamesTest, FindsComponentsWhateverTheirCase) {
  struct Case {
    const char* dos_name;
    const char* host;
  } cases[] = {
      {"C:\\MSGS\\TECH\\2.MSG", "msgs/tech/2.msg"},
      {"c:/msgs/Tech/2.msg", "msgs/tech/2.msg"},
      {"C:\\\\MSGS\\\\TECH\\", "msgs/tech"},
      {"C:\\MSGS\\.\\TECH\\..\\TECH\\2.MSG", "msgs/./tech/../tech/2.msg"},
      // An exact match wins; among case variants, the first in byte order.
      {"C:\\NODE\\bswp.dat", "Node/bswp.dat"},
      {"C:\\NODE\\Bswp.Dat", "Node/BSWP.DAT"},
  };
  // "Bswp.Dat" has no exact match, so byte order decides: 'B' (0x42) comes before 'b' (0x62),
  // which gives BSWP.DAT.
  for (const Case& c : cases) {
    HostName found = ResolveDosName(c.dos_name, environment_);
    EXPECT_TRUE(found.status.ok()) << c.dos_name;
    EXPECT_EQ(found.path, Host(c.host)) << c.dos_name;
  }
}

TEST_F(DosNamesTest, FailuresNameTheirDosCode) {
  struct Case {
    const char* dos_name;
    int code;
  } cases[] = {
      {"C:\\MSGS\\TECH\\3.MSG", 2},     // missing file
      {"C:\\MSGS\\NONE\\2.MSG", 3},     // missing directory on the way
      {"C:\\MSGS\\TECH\\2.MSG\\X", 3},  // a file where a directory should be
      {"Q:\\MSGS\\TECH\\2.MSG", 15},    // a drive with no mapping
      {"1:\\X", 15},
  };
  for (const Case& c : cases) {
    HostName found = ResolveDosName(c.dos_name, environment_);
    EXPECT_TRUE(found.status.failed) << c.dos_name;
    EXPECT_EQ(found.status.system_code, c.code) << c.dos_name;
  }
}

TEST_F(DosNamesTest, NamesWithoutADriveStartAtTheCurrentOrRootDirectory) {
  fs::path old = fs::current_path();
  fs::current_path(root_);
  HostName relative = ResolveDosName("MSGS\\TECH\\2.MSG", environment_);
  // The current directory belongs to the whole process, so it is put back before the checks and
  // later tests do not start inside this tree.
  fs::current_path(old);
  EXPECT_TRUE(relative.status.ok());
  EXPECT_EQ(relative.path, "msgs/tech/2.msg");

  HostName absolute = ResolveDosName(Host("msgs\\TECH\\2.MSG"), environment_);
  EXPECT_TRUE(absolute.status.ok());
  EXPECT_EQ(absolute.path, Host("msgs/tech/2.msg"));
}

TEST_F(DosNamesTest, ANewFileKeepsItsNameAsWritten) {
  HostName found = ResolveDosNameToCreate("C:\\MSGS\\TECH\\Lastread", environment_);
  EXPECT_TRUE(found.status.ok());
  EXPECT_EQ(found.path, Host("msgs/tech/Lastread"));

  // Only the last component may be missing; NONE lies on the way, so this fails with 3 as a plain
  // lookup does.
  HostName missing_dir = ResolveDosNameToCreate("C:\\MSGS\\NONE\\Lastread", environment_);
  EXPECT_EQ(missing_dir.status.system_code, 3);
}

}  // namespace
