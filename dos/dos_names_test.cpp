/*
 * Checks how DOS-style names are taken apart as text, and how they are then looked up in a real
 * directory tree. The DosNameTest cases touch no files. The DosNamesTest cases get a small tree of
 * their own and an environment that maps drive C to it. Tests that need another current directory
 * set it for a single lookup and put it back before they check the result.
 */
#include "dos/dos_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

// A drive and a root are separate facts: "C:MSGS\TECH" has the one without the other. "1:\X"
// parses with drive '1', as refusing a drive that is no letter is left to the lookup.
// "MSGS\..\..\UP" parses too, for with neither drive nor root the climb cannot be judged from the
// text.
TEST(DosNameTest, NamesComeApartAtEitherSeparator) {
  struct Case {
    const char* name;
    char drive;
    bool rooted;
    std::vector<std::string_view> components;
  } cases[] = {
      {"C:\\MSGS\\TECH", 'C', true, {"MSGS", "TECH"}},
      {"c:/msgs//tech/", 'C', true, {"msgs", "tech"}},
      {"C:MSGS\\TECH", 'C', false, {"MSGS", "TECH"}},
      {"C:", 'C', false, {}},
      {"1:\\X", '1', true, {"X"}},
      {"\\NODE\\.\\BSWP.DAT", 0, true, {"NODE", ".", "BSWP.DAT"}},
      {"MSGS\\..\\..\\UP", 0, false, {"MSGS", "..", "..", "UP"}},
      {"C:\\MSGS\\..\\TECH", 'C', true, {"MSGS", "..", "TECH"}},
      {"", 0, false, {}},
  };
  for (const Case& c : cases) {
    std::optional<DosName> parsed = ParseDosName(c.name);
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(parsed->drive, c.drive) << c.name;
    EXPECT_EQ(parsed->rooted, c.rooted) << c.name;
    EXPECT_EQ(parsed->components, c.components) << c.name;
  }
}

// In "C:\MSGS\..\..\ETC" the depth goes 1, 0, and the second ".." finds it at 0 and fails.
// "c:..\X" fails without a backslash, since a drive alone counts as a start at the root. "." adds
// no depth, so it makes no room for the ".." after it.
TEST(DosNameTest, NoNameLeadsAboveItsRoot) {
  for (const char* name : {"C:\\..", "C:\\MSGS\\..\\..\\ETC", "c:..\\X", "\\..\\X", "C:\\.\\.."}) {
    EXPECT_FALSE(ParseDosName(name)) << name;
  }
}

// A backslash anywhere makes a path, even in "/X\Y", which opens like a switch. A digit before the
// colon makes no drive, so "1:X" stays a plain word here although ParseDosName would split it.
TEST(DosNameTest, OneRuleTellsADosPathFromAPlainWord) {
  for (const char* word :
       {"C:\\MSGS", "C:/MSGS", "C:MSGS", "c:", "MSGS\\TECH", "msgs/tech", "\\", "/X\\Y"}) {
    EXPECT_TRUE(IsDosPath(word)) << word;
  }
  for (const char* word :
       {"PURGE", "-v", "1:X", "", "K,5", "5:X", "/D14", "/TMP", "/A/B", "/usr/bin/purge"}) {
    EXPECT_FALSE(IsDosPath(word)) << word;
  }
  EXPECT_TRUE(IsDriveAlone("c:"));
  for (const char* word : {"C:\\", "CD", "1:", "C:X", ":"}) {
    EXPECT_FALSE(IsDriveAlone(word)) << word;
  }
}

// "Nul:" has its colon fourth, not second, so it is not read as a drive; the colon is dropped from
// the last component instead. Only that component counts: "NUL\X" names X in a directory called
// NUL.
TEST(DosNameTest, TheNullDeviceIsKnownInEveryForm) {
  for (const char* name :
       {"NUL", "nul", "Nul:", "NUL.TXT", "C:\\MSGS\\nul", "c:nul", "dir/NUL.x"}) {
    EXPECT_TRUE(IsNullDevice(name)) << name;
  }
  for (const char* name : {"NULL", "NU", "ANUL", "NUL\\X", "C:\\NUL\\LASTREAD", ""}) {
    EXPECT_FALSE(IsNullDevice(name)) << name;
  }
}

// Gives each test a fresh tree with drive C at its top. The pairs in Node differ only in letter
// case, so the tests need a host file system that tells case apart.
class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "msgs" / "tech");
    fs::create_directories(root_ / "Node");
    Touch("msgs/tech/2.msg");
    Touch("Node/BSWP.DAT");
    Touch("Node/bswp.dat");
    // Neither this name nor the next is all upper or all lower case, so "BSWP.MSG" misses the
    // first two matches and reaches the one that ignores case.
    Touch("Node/BSWP.msg");
    Touch("Node/bswp.MSG");
    // AnEntryThatNamesNoDriveChangesNoLookup takes the drive entry by index 0, so it must stay
    // first.
    environment_ = {"DOS_DRIVE_C=" + root_.string(), "PATH=/bin"};
  }

  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // return. Its directory must exist already.
  void Touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  TestDirectory dir_{"dos_names"};
  // Initialised from `dir_`, so it must be declared after it.
  const fs::path root_ = dir_.Path();
  Environment environment_;
};

// "BSWP.MSG" finds "BSWP.msg" rather than "bswp.MSG" because 'B' (66) comes before 'b' (98) in
// byte order.
TEST_F(DosNamesTest, FindsComponentsWhateverTheirCase) {
  struct Case {
    const char* dos_name;
    const char* host;
  } cases[] = {
      {"C:\\MSGS\\TECH\\2.MSG", "msgs/tech/2.msg"},
      {"c:/msgs/Tech/2.msg", "msgs/tech/2.msg"},
      {"C:\\\\MSGS\\\\TECH\\", "msgs/tech"},
      {"C:\\MSGS\\.\\TECH\\..\\TECH\\2.MSG", "msgs/tech/2.msg"},
      // An exact match wins, then the name in lower case; among other case
      // variants, the first in byte order.
      {"C:\\NODE\\bswp.dat", "Node/bswp.dat"},
      {"C:\\NODE\\BSWP.DAT", "Node/BSWP.DAT"},
      {"C:\\NODE\\Bswp.Dat", "Node/bswp.dat"},
      {"C:\\NODE\\BSWP.MSG", "Node/BSWP.msg"},
  };
  for (const Case& c : cases) {
    HostName found = ResolveDosName(c.dos_name, environment_);
    EXPECT_TRUE(found.status.Succeeded()) << c.dos_name;
    EXPECT_EQ(found.path, Host(c.host)) << c.dos_name;
  }
}

// The passed-over entries are reported even when the name matched exactly, as for "BSWP.DAT". No
// choice is reported for a component with a single match, nor for one that is missing.
TEST_F(DosNamesTest, NamesTheEntriesTakenOverOthersInAnotherCase) {
  Touch("msgs/tech/lastread");
  Touch("msgs/tech/LASTREAD");
  struct Case {
    const char* dos_name;
    std::vector<CaseChoice> choices;
  } cases[] = {
      {"C:\\Node\\BSWP.DAT", {{Host("Node/BSWP.DAT"), {"bswp.dat"}}}},
      {"C:\\NODE\\Bswp.Dat", {{Host("Node/bswp.dat"), {"BSWP.DAT"}}}},
      {"C:\\NODE\\BSWP.MSG", {{Host("Node/BSWP.msg"), {"bswp.MSG"}}}},
      {"C:\\MSGS\\TECH\\Lastread", {{Host("msgs/tech/lastread"), {"LASTREAD"}}}},
      {"C:\\msgs\\tech\\2.MSG", {}},
      {"C:\\MSGS\\TECH\\NEW", {}},
  };
  for (const Case& c : cases) {
    std::vector<CaseChoice> choices;
    // The lookup for creating is used so that the missing "NEW" counts as success and its empty
    // list can be checked.
    HostName found = ResolveDosNameToCreate(c.dos_name, environment_, &choices);
    EXPECT_TRUE(found.status.Succeeded()) << c.dos_name;
    EXPECT_EQ(choices, c.choices) << c.dos_name;
  }
}

// The codes are DOS's own: 2 is file not found, 3 path not found and 15 invalid drive. Which
// component is missing decides between 2 and 3.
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
      {"C:\\MSGS\\..\\..", 3},  // above the drive's root
  };
  for (const Case& c : cases) {
    HostName found = ResolveDosName(c.dos_name, environment_);
    EXPECT_TRUE(found.status.failed) << c.dos_name;
    EXPECT_EQ(found.status.system_code, c.code) << c.dos_name;
  }
}

// A name without a drive starts in the current directory, or rooted, at the
// root of the drive that holds it; ".." is taken back within the name, so a
// link on the way cannot carry it elsewhere, and no name climbs above its
// drive's root, or above the current directory where no drive holds it.
TEST_F(DosNamesTest, NoNameLeavesItsDrive) {
  // "outside" lies beside "drive", the directory that C maps to in this test. The link "away"
  // leads out of the drive and "near" stays within it, so the same kind of name can be tried
  // through both.
  fs::create_directories(root_ / "outside/deep");
  fs::create_directories(root_ / "drive/msgs/tech");
  fs::create_directory_symlink(root_ / "outside", root_ / "drive/msgs/away");
  fs::create_directory_symlink(root_ / "drive/msgs/tech", root_ / "drive/msgs/near");
  Environment environment = {"DOS_DRIVE_C=" + Host("drive")};
  fs::path old = fs::current_path();
  // From drive/msgs/tech, "..\.." ends exactly at the drive's root and succeeds, while a third
  // ".." would leave it and gives 3. "AWAY\..\TECH" fails at the link itself, before ".." could
  // lead back inside.
  struct Case {
    const char* cwd;
    const char* dos_name;
    int code;  // 0: found, at `host`
    const char* host;
  } cases[] = {
      {"drive", "C:\\MSGS\\NEAR\\..\\TECH", 0, "drive/msgs/tech"},
      {"drive", "C:\\MSGS\\NEAR", 0, "drive/msgs/tech"},
      {"drive", "C:\\MSGS\\AWAY\\..\\TECH", 3, ""},
      {"drive", "C:\\MSGS\\NEAR\\..\\..\\..", 3, ""},
      {"drive/msgs/tech", "..\\..", 0, "drive"},
      {"drive/msgs/tech", "..\\..\\..", 3, ""},
      {"drive/msgs/tech", "..\\..\\..\\OUTSIDE", 3, ""},
      {"drive/msgs/tech", "\\MSGS", 0, "drive/msgs"},
      {"drive/msgs/tech", "/msgs/tech", 0, "drive/msgs/tech"},
      {"drive/msgs/tech", "\\..\\OUTSIDE", 3, ""},
      {"drive", "..", 3, ""},
      {"drive", "MSGS\\..", 0, "drive"},
      {"drive", "msgs\\tech", 0, "drive/msgs/tech"},
      // Outside every drive, a name keeps to the current directory.
      {"outside", "DEEP", 0, "outside/deep"},
      {"outside/deep", "..", 3, ""},
      {"outside", "..\\DRIVE", 3, ""},
      {"outside", "\\MSGS", 3, ""},
  };
  for (const Case& c : cases) {
    fs::current_path(root_ / c.cwd);
    HostName found = ResolveDosName(c.dos_name, environment);
    // The current directory belongs to the whole process, so it is put back right after the
    // lookup.
    fs::current_path(old);
    EXPECT_EQ(found.status.system_code, c.code) << c.cwd << " " << c.dos_name;
    // A host path is promised only with an ok status, so failures are held to their code alone.
    if (c.code == 0) {
      EXPECT_TRUE(found.status.Succeeded()) << c.dos_name;
      EXPECT_EQ(found.path, Host(c.host)) << c.cwd << " " << c.dos_name;
    }
  }
}

// Only DOS_DRIVE_ and an upper-case letter name a drive: an entry beside
// them that names none changes neither where a drive lies nor which drive
// holds the current directory.
TEST_F(DosNamesTest, AnEntryThatNamesNoDriveChangesNoLookup) {
  // x.txt lies one level above msgs, where the stray entries point. Were a stray taken for a drive
  // at msgs, "..\X.TXT" from there would climb above that drive's root and fail.
  Touch("x.txt");
  fs::path old = fs::current_path();
  // The strays in turn: a lower-case letter, no letter, two letters, a digit, and a missing equals
  // sign.
  for (const std::string& stray :
       {"DOS_DRIVE_c=" + Host("msgs"), "DOS_DRIVE_=" + Host("msgs"), "DOS_DRIVE_CC=" + Host("msgs"),
        "DOS_DRIVE_1=" + Host("msgs"), "DOS_DRIVE_C" + Host("msgs")}) {
    // Both orders are tried, so the result cannot hang on whether the first or the last entry
    // wins.
    for (const Environment& environment :
         {Environment{stray, environment_[0]}, Environment{environment_[0], stray}}) {
      fs::current_path(root_ / "msgs");
      HostName up = ResolveDosName("..\\X.TXT", environment);
      fs::current_path(old);
      EXPECT_TRUE(up.status.Succeeded()) << stray;
      EXPECT_EQ(up.path, Host("x.txt")) << stray;
      // This one checks where C lies: with C moved to msgs, the name would need a msgs directory
      // inside msgs, which the tree does not have.
      HostName drive = ResolveDosName("c:\\msgs\\tech\\2.msg", environment);
      EXPECT_EQ(drive.path, Host("msgs/tech/2.msg")) << stray;
    }
  }
}

// The directories are matched to their lower-case host names, while "Lastread" matches nothing and
// stays as written.
TEST_F(DosNamesTest, ANewFileKeepsItsNameAsWritten) {
  HostName found = ResolveDosNameToCreate("C:\\MSGS\\TECH\\Lastread", environment_);
  EXPECT_TRUE(found.status.Succeeded());
  EXPECT_EQ(found.path, Host("msgs/tech/Lastread"));

  // Only the last component may be missing; a missing directory before it is still path not found.
  HostName missing_dir = ResolveDosNameToCreate("C:\\MSGS\\NONE\\Lastread", environment_);
  EXPECT_EQ(missing_dir.status.system_code, 3);
}

}  // namespace
