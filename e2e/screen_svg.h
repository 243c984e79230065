#pragma once

#include <string>
#include <string_view>

#include "e2e/tmux_screen.h"

/// The size of one screen cell in an SVG picture, in pixels: the PC's 9x16
/// text character box.
inline constexpr int kSvgCellWidth = 9;
inline constexpr int kSvgCellHeight = 16;

/// The RGB value, as 0xRRGGBB, that a PC colour adapter shows for the
/// terminal colour `colour` (0-15, as in ScreenCell) or, for -1, the default
/// foreground (light grey) or background (black).
unsigned PcColour(int colour, bool foreground);

/// An SVG picture of `screen` as a PC colour screen shows it: one cell of
/// kSvgCellWidth x kSvgCellHeight pixels per screen cell, each its own line of
/// the file, row by row, with its background, its glyph in its foreground (the
/// two swapped when reversed, blinking when it blinks, bold and underlined as
/// the cell is), and, when visible, the cursor as a PC's underline cursor in
/// the colour of the cell under it. The text holds nothing but the screen.
///
/// Fails with std::out_of_range when a cell has a colour outside 0-15 and
/// the default, which a PC screen cannot show.
std::string SvgFromScreen(const Screen& screen);

/// Compares a picture made by SvgFromScreen for a screen of `width` x `height`
/// cells, `expected`, with another, `got`. Empty when they are the same;
/// otherwise says where they first differ (the cell's row and column, the
/// cursor, or the picture's frame) and shows both lines there.
std::string FirstSvgDifference(std::string_view expected, std::string_view got, int width,
                               int height);
