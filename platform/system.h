#pragma once

#include <string_view>

/// The DOS major version that this platform layer stands in for.
int DosMajorVersion();

/// Whether the working store that the run needs for its steps, its data and
/// its texts can be had from the platform.
bool WorkingStoreAvailable();

/// Whether "/?" alone on a command line asks for a program's help, as it does
/// on DOS and Windows.
bool SlashAsksForHelp();

/// What the help names for the whole guide: the manual page on POSIX hosts,
/// the README.txt that comes with the program on Windows.
std::string_view GuideReference();
