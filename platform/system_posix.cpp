#include <unistd.h>

#include <climits>

#include "platform/system.h"

// Here "/?" is a file name like any other.
bool SlashAsksForHelp() {
  return false;
}

std::vector<std::string> VisibleDrives(const Environment& environment) {
  std::vector<std::string> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string("DOS_DRIVE_") + letter;
    if (auto directory = EnvironmentValue(environment, name)) {
      drives.push_back(std::string(1, letter) + ":=" + std::string(*directory));
    }
  }
  return drives;
}

std::string CurrentDirectory() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}
