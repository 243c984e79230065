/*
 * Answers for Windows, where the system itself knows the drives and the environment is not
 * consulted.
 */
#include <windows.h>

#include "platform/system.h"

// Windows programs answer "/?" with their help, as DOS programs did.
bool SlashAsksForHelp() {
  return true;
}

std::vector<std::string> VisibleDrives(const Environment& /*environment*/) {
  std::vector<std::string> drives;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, so a mask of 0x0C gives "C:" and "D:".
    if ((mask & (DWORD{1} << i)) != 0) {
      drives.push_back(std::string(1, static_cast<char>('A' + i)) + ":");
    }
  }
  return drives;
}

std::string CurrentDirectory() {
  char path[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
  // For a path too long, the call returns the size it needs, not a length.
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

std::string_view GuideReference() {
  return "README.txt, in the folder above bin";
}
