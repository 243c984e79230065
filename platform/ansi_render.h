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

/// What the terminal is known to be in once the bytes sent to it so far
/// have arrived. Cleared when that is not known (a command ran).
struct TerminalState {
  /// Where its cursor stands, from 1; 0 when not known.
  int row = 0;
  int column = 0;
  /// The attribute sequence in force; empty when not known.
  std::string sgr;
};

/// The bytes that show one update on an ANSI terminal whose top-left cell is
/// row 1, column 1 of `grid`, and that is in `state`: first the scroll of
/// `change` (the terminal's own rows 1-24 moved up through a scroll region,
/// cut to the rows it has; the rows that come in are drawn from `grid`),
/// then every cell flagged in `change.written`, each as a character with its
/// attribute. An update that draws on more than one row goes in synchronized
/// output. Empty when nothing changed. `state` becomes what the terminal is
/// in after them.
std::string RenderUpdate(const Grid& grid, const ScreenChange& change, RenderStyle style,
                         TerminalState& state);

/// The bytes that show the whole grid afresh on a terminal whose contents are
/// not known (after a resize, or after the program was stopped and went on):
/// the terminal cleared with attributes reset, then every cell as RenderUpdate
/// sends it, all in one synchronized output. `state` as for RenderUpdate.
std::string RenderWhole(const Grid& grid, RenderStyle style, TerminalState& state);

/// The bytes that give the terminal over to another program: attributes
/// reset, the cursor placed at `row`, `column` (when `state` does not have it
/// there) and shown. `state` keeps the cursor; its attributes become unknown.
std::string RenderHandOver(int row, int column, TerminalState& state);
