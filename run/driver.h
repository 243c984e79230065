#pragma once

#include <string_view>

#include "services/console.h"
#include "services/errors.h"
#include "services/text_input.h"

/// The header's attribution text, written from row 1, column 40.
inline constexpr std::string_view kAttribution = "Sweeps message areas for the node";

/// The whole run, from choosing its colours to its closing lines, reading
/// BSWP.CFG and AREAS.BBS through `input`. An error that is not trapped
/// escapes as FatalError; the caller reports it, closes what is still open
/// and ends the program.
void RunSweep(Console& console, TextInput& input);
