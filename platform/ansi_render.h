#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

/// How a terminal is to show the cells.
struct RenderStyle {
  /// True: attributes as ANSI colours. False: as a monochrome adapter reads
  /// them (bright as bold, blink, 0 on 7 as reverse, 1 on black as underline).
  bool colour = true;
  /// True: glyphs of bytes 1-31, 127 and 128-255 in UTF-8. False: "?" for them.
  bool utf8 = true;
  /// The terminal's size in cells; 0 when not known. Cells beyond it are not
  /// sent at all, so a terminal smaller than the grid never wraps a row onto
  /// the next.
  int columns = 0;
  int rows = 0;
};

/// Whether the locale, taken from the first non-empty of LC_ALL, LC_CTYPE and
/// LANG, uses UTF-8.
bool LocaleIsUtf8(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang);

/// The bytes that show one update on an ANSI terminal whose top-left cell is
/// row 1, column 1 of `grid`: every cell whose flag in `written` is set, in
/// synchronized output, each as a character with its attribute. The terminal
/// is left with its attributes reset. Empty when no flag is set.
std::string RenderUpdate(const Grid& grid, const std::vector<bool>& written, RenderStyle style);

/// The bytes that show the whole grid afresh on a terminal whose contents are
/// not known (after a resize, or after the program was stopped and went on):
/// the terminal cleared with attributes reset, then every cell as RenderUpdate
/// sends it, all in one synchronized output.
std::string RenderWhole(const Grid& grid, RenderStyle style);
