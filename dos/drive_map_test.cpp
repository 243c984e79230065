/*
 * Feeds one crowded environment through ReadDriveMap, then checks both the resulting list and the
 * lookups on it.
 */
#include "dos/drive_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Listed(const DriveMap& map) {
  std::vector<std::string> listed;
  for (const MappedDrive& drive : map.drives) {
    listed.push_back(std::string(1, drive.letter) + "=" + drive.root);
  }
  return listed;
}

TEST(DriveMapTest, OnlyAnUpperCaseLetterNamesADrive) {
  DriveMap map =
      ReadDriveMap({"DOS_DRIVE_N=/srv/net", "DOS_DRIVE_c=/srv/n/msgs", "DOS_DRIVE_=/",
                    "DOS_DRIVE_CC=/tmp", "DOS_DRIVE_1=/", "DOS_DRIVE_C=/srv/n",
                    "DOS_DRIVE_C=/later", "DOS_DRIVE_D=", "XDOS_DRIVE_E=/", "PATH=/bin"});
  // C comes before N, though N is set first, because letters are tried from A to Z; of the two C
  // entries the earlier wins over /later.
  EXPECT_EQ(Listed(map), (std::vector<std::string>{"C=/srv/n", "N=/srv/net"}));
  EXPECT_EQ(map.RootOf('C'), "/srv/n");
  EXPECT_EQ(map.RootOf('c'), "/srv/n");
  // D is set but empty, and 1 has an entry yet is no letter.
  for (char letter : {'D', 'E', 'Z', '1', ':', '\0'}) {
    EXPECT_FALSE(map.RootOf(letter)) << letter;
  }
}

}  // namespace
