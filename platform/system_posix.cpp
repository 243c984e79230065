/*
 * Answers for POSIX hosts, where a drive is a directory that the environment maps.
 */
#include <unistd.h>

#include <climits>

#include "dos/drive_map.h"
#include "platform/system.h"

// Here "/?" is a file name like any other.
bool SlashAsksForHelp() {
  return false;
}

std::vector<std::string> VisibleDrives(const Environment& environment) {
  std::vector<std::string> drives;
  for (const MappedDrive& drive : ReadDriveMap(environment).drives) {
    // Drive C rooted at /srv/node becomes "C:=/srv/node".
    drives.push_back(std::string(1, drive.letter) + ":=" + drive.root);
  }
  return drives;
}

std::string CurrentDirectory() {
  char path[PATH_MAX];
  // getcwd gives null when the path does not fit the buffer, which ends as the empty text.
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

std::string_view GuideReference() {
  return "brimsweep(1)";
}
