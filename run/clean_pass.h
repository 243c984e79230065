#pragma once

#include <string_view>

#include "dos/area_rules.h"
#include "run/area_list.h"
#include "run/config.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/text_input.h"

/// The start of an area's message line; the area's path follows it.
inline constexpr std::string_view kMessageLineLeadIn = "Brimsweeping messages in directory:- ";

/// What a sweep works through: the screen, the run's error state, the text
/// reader for AREAS.BBS, BSWP.CFG and the probes, the command runner, and the
/// files beneath the reader for the look at each Lastread.
struct SweepServices {
  Console& console;
  ErrorState& errors;
  TextInput& input;
  CommandRunner& runner;
  FileSystem& files;
};

/// Cleans the areas in slots 3 and up, in order. An area whose 2.msg can be
/// opened for reading is announced on the screen, cleaned by
/// `CleanCommand path >nul`, and has its Lastread reset by
/// `Copy TemplateDir\BSWP.DAT path\Lastread >nul`, the source in double
/// quotes when TemplateDir holds a blank; a Lastread that the copy would
/// write through to another file (see FileSystem::CopyWouldFollowLink) is not
/// reset. Any failure to open 2.msg, a path that does not start at a drive's
/// root and an unsafe path skip the area with nothing shown. Afterwards, when
/// AREAS.BBS held more areas than the table, one line says how many were not
/// swept. A failure of the command runner is not trapped.
void CleanAreas(const RunConfig& config, const AreaList& areas, const SweepServices& services);
