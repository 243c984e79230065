#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/handlers.h"
#include "platform/process.h"
#include "services/sweep_log.h"
#include "services/version.h"

/// The header's title, written from row 1, column 1.
inline constexpr std::string_view kTitle = "Brimsweep version " BRIM_VERSION;
/// The header's attribution text, written from row 1, column 40.
inline constexpr std::string_view kAttribution = "Sweeps message areas for the node";
/// The last line of a run that ends well, after a line of 30 blanks.
inline constexpr std::string_view kClosingLine = "All done.  Thanks for using Brimsweep.";

/// What the program runs on: the platform's services and environment, the
/// answers to the start-up checks (the platform's DOS major version, and
/// whether the run's working store could be had), the sweep's log, and what
/// the run starts in: its current directory and its drives (see
/// VisibleDrives).
struct PlatformServices {
  Display& display;
  Handlers& handlers;
  FileSystem& files;
  ProcessStarter& starter;
  const Environment& environment;
  int dos_major;
  bool memory_ok;
  SweepLog& log;
  std::string_view current_directory;
  const std::vector<std::string>& drives;
};

/// The program from its start to its end. It installs the handlers; when a
/// start-up check fails, it shows the check's message and withdraws them.
/// Otherwise the console takes over the screen and the run follows: its
/// colours, the header, the area table's size from BRIMSWEEP_AREAS (error 5
/// when it is refused), BSWP.CFG, the two preparatory commands, AREAS.BBS, the
/// header again, the cleaning pass and the closing lines. An error that is not
/// trapped ends the run with the fatal report instead. Then every open file is
/// closed, the screen handed back and the handlers withdrawn; the program
/// exits with code 0. The log has the run's start, every command, every area
/// skipped, what an operator without the screen is told, the fatal report or
/// the start-up check's message, and the closing summary.
void RunProgram(const PlatformServices& platform);
