#pragma once

#include <string_view>

/// The PC video mode that this terminal stands for. `columns` is its width (0
/// when unknown, taken as 80), `no_color` the value of NO_COLOR (empty when
/// unset), `has_terminal` whether there is one at all. 80 columns or more:
/// mode 3; narrower: mode 1. Without colour (NO_COLOR not empty): mode 7 or
/// mode 0 instead. No terminal: mode 3.
int TerminalVideoMode(int columns, std::string_view no_color, bool has_terminal);

/// Whether `mode` shows colours; modes 0, 2 and 7 do not.
bool ModeShowsColour(int mode);

/// Whether the run draws on a blue background in `mode`: in every mode but the
/// two 80-column modes without colour, 2 and 7. Mode 0, 40 columns without
/// colour, keeps the blue, which shows there as black.
bool RunKeepsBlueBackground(int mode);
