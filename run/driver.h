#pragma once

#include <string_view>

#include "run/clean_pass.h"

/// The header's attribution text, written from row 1, column 40.
inline constexpr std::string_view kAttribution = "Sweeps message areas for the node";

/// The whole run, from choosing its colours to its closing lines: the header,
/// BSWP.CFG, the two preparatory commands, AREAS.BBS, the header again, the
/// cleaning pass and the closing lines. An error that is not trapped escapes
/// as FatalError; the caller reports it and ends the program.
void RunSweep(const SweepServices& services);
