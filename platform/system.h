#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

/// The DOS major version that this platform layer stands in for.
int DosMajorVersion();

/// Whether the working store that the run needs for its steps, its data and
/// its texts can be had from the platform.
bool WorkingStoreAvailable();

/// Whether "/?" alone on a command line asks for a program's help, as it does
/// on DOS and Windows.
bool SlashAsksForHelp();

/// The drives that the run's DOS names can reach, in drive order: on POSIX
/// hosts "X:=<directory>" for each drive that `environment` maps (see
/// ReadDriveMap); on Windows "X:" for each of the system's drives.
std::vector<std::string> VisibleDrives(const Environment& environment);

/// The current directory as a host path; empty when it cannot be had.
std::string CurrentDirectory();

/// What the help names for the whole guide: the manual page on POSIX hosts,
/// the README.txt that comes with the program on Windows.
std::string_view GuideReference();
