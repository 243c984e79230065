/*
 * Holds the area rules to tables of literal items and paths, with the input printed beside a
 * failed check. Expected paths that are empty and expected nullopt are kept apart, since an item
 * can name an empty path.
 */
#include "dos/area_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A tab cuts the path but does not replace the space: "C:\MSGS\TECH", a tab and "TECH" give
// nothing. With 41 P the path is 3 + 41 = 44 characters and the space is the 45th, the last in the
// window; with 42 it falls outside. The drive mark itself may lie past the window, as in the item
// that yields "TAG".
TEST(AreaRulesTest, TheItemRule) {
  struct Case {
    std::string item;
    std::optional<std::string> path;
  } cases[] = {
      {"C:\\MAIL\\NETMAIL NETMAIL", "C:\\MAIL\\NETMAIL"},
      {"C:\\MSGS\\TECH\tTECH 2:250/1", "C:\\MSGS\\TECH"},
      {"C:\\MSGS\\TECH\tTECH", std::nullopt},
      {"D:\\X", std::nullopt},
      {":\\ROOT X", std::nullopt},
      {"My Node", std::nullopt},
      {" Somewhere", std::nullopt},
      {"", std::nullopt},
      {"C:\\A B\tC", "C:\\A"},
      {"\tC:\\A B", ""},
      {"Area at C:\\X Y", "Area"},
      {"X:\\" + std::string(41, 'P') + " TAG", "X:\\" + std::string(41, 'P')},
      {"X:\\" + std::string(42, 'P') + " TAG", std::nullopt},
      {"TAG " + std::string(60, 'P') + "C:\\", "TAG"},
      {"C:/MAIL NETMAIL", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaPath(c.item), c.path) << c.item;
  }
}

TEST(AreaRulesTest, TheWindowLeavesRoomForTheSpace) {
  // 44 - 3 = 41 letters after the drive and root; one more pushes the space out of the window.
  std::string longest = "X:\\" + std::string(kLongestAreaPath - 3, 'P');
  EXPECT_EQ(AreaPath(longest + " TAG"), longest);
  EXPECT_EQ(AreaPath(longest + "P TAG"), std::nullopt);
}

TEST(AreaRulesTest, OnlyAPathFromADrivesRootIsAnArea) {
  for (const char* path : {"C:\\", "c:\\msgs", "Z:\\X"}) {
    EXPECT_TRUE(StartsAtDriveRoot(path)) << path;
  }
  // "@" and "[" are the ASCII neighbours of A and Z, so they catch a range that is one too wide.
  for (const char* path : {"\\srv\\victim", "/srv/victim", "\\\\srv\\x", "C:MSGS", "C:/MSGS",
                           "MSGS\\TECH", "--delete\\x", "1:\\X", "@:\\X", "[:\\X", "C:", ""}) {
    EXPECT_FALSE(StartsAtDriveRoot(path)) << path;
  }
}

TEST(AreaRulesTest, PathsThatCouldChangeACommandAreUnsafe) {
  for (const char* path : {"C:\\A&DEL", "C:\\A|X", "C:\\A>X", "C:\\A<X", "C:\\A^X", "C:\\%PATH%",
                           "C:\\A\"B", "C:\\A*", "C:\\A?", "C:\\A\x01", "C:\\A\x7f", "C:\\A;B",
                           "C:\\A=B", "C:\\NOTES+OLD", "C:\\A,B", "C:\\A\tB"}) {
    EXPECT_FALSE(IsSafeAreaPath(path)) << path;
  }
  // Bytes from 128 up are allowed, and an empty path passes because it holds no forbidden byte.
  for (const char* path : {"C:\\MSGS\\TECH", "C:\\SAFE-1_2.$#@!~", "C:\\A\x80\xff", ""}) {
    EXPECT_TRUE(IsSafeAreaPath(path)) << path;
  }
}

}  // namespace
