#pragma once

#include <string_view>
#include <vector>

#include "run/area_list.h"
#include "run/config.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/sweep_log.h"
#include "services/text_input.h"

/// The start of an area's message line; the area's path follows it.
inline constexpr std::string_view kMessageLineLeadIn = "Brimsweeping messages in directory:- ";

/// What a sweep works through: the screen, the run's error state, the text
/// reader for AREAS.BBS, BSWP.CFG and the probes, the command runner, the
/// files beneath the reader for the look at each Lastread, the sweep's log,
/// the tally of its areas and the drives the run has (see VisibleDrives).
struct SweepServices {
  Console& console;
  ErrorState& errors;
  TextInput& input;
  CommandRunner& runner;
  FileSystem& files;
  SweepLog& log;
  SweepTally& tally;
  const std::vector<std::string>& drives;
};

/// The drives as a message names them: "drives: C:=/srv/node, D:=/srv/b", or
/// "no drives".
std::string DrivesText(const std::vector<std::string>& drives);

/// Cleans the areas in slots 3 and up, in order. An area whose 2.msg can be
/// opened for reading is announced on the screen, cleaned by
/// `CleanCommand path >nul`, and has its Lastread reset by
/// `Copy TemplateDir\BSWP.DAT path\Lastread >nul`, the source in double
/// quotes when TemplateDir holds a blank; a Lastread that the copy would
/// write through to another file (see FileSystem::CopyWouldFollowLink) is not
/// reset. Any failure to open 2.msg, a path that does not start at a drive's
/// root and an unsafe path skip the area with nothing shown; the log says
/// why, as it does for a Lastread not reset. Afterwards, when AREAS.BBS held
/// more areas than the table, one line says how many were not swept, and an
/// operator who cannot see the screen is told the same. When there were
/// areas from the third on and not one of their directories exists, or not
/// one of them starts at a drive's root, that operator is told so, with the
/// drives in the first case. Every area is counted in the tally.
/// A failure of the command runner is not trapped.
void CleanAreas(const RunConfig& config, const AreaList& areas, const SweepServices& services);
