/*
 * Builds a drive table by asking the environment for one name per letter, and answers lookups by
 * scanning that table.
 */
#include "dos/drive_map.h"

#include "dos/ascii_case.h"

std::optional<std::string_view> DriveMap::RootOf(char letter) const {
  char upper = AsciiUpper(letter);
  for (const MappedDrive& drive : drives) {
    if (drive.letter == upper) {
      // The view points into this map's own string, so it must not outlive the map or a change to
      // `drives`.
      return drive.root;
    }
  }
  return std::nullopt;
}

DriveMap ReadDriveMap(const Environment& environment) {
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string_view> root =
        EnvironmentValue(environment, std::string("DOS_DRIVE_") + letter);
    if (root && !root->empty()) {
      map.drives.push_back({letter, std::string(*root)});
    }
  }
  return map;
}
