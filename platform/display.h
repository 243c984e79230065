#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment.h"

/// One character cell of the text screen: a character byte, shown as its code
/// page 437 glyph, and an attribute byte (bits 0-3 foreground, bits 4-6
/// background, bit 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

/// The console's screen: 25 rows of `width` cells, kept row by row from row 1.
struct Grid {
  static constexpr int kRows = 25;
  /// Rows 1 to 24 form the text window, which scrolls; row 25 never does.
  static constexpr int kTextWindowRows = 24;

  explicit Grid(int w = 80) : width(w), cells(static_cast<std::size_t>(kRows * w)) {}

  /// The index of the cell at `row` and `column`, both counted from 1.
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column - 1);
  }
  Cell& At(int row, int column) { return cells[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells[Index(row, column)]; }

  int width;
  std::vector<Cell> cells;
};

/// Moves the text window's rows of `cells`, one entry for each cell of a grid
/// `width` wide, up by `rows` rows (all of them at most), and fills the rows
/// that come in at its foot with `fill`.
template <typename T>
void ScrollTextWindow(std::vector<T>& cells, int width, int rows, const T& fill) {
  auto window_end = cells.begin() + static_cast<std::ptrdiff_t>(Grid::kTextWindowRows) * width;
  auto moved = static_cast<std::ptrdiff_t>(std::min(rows, Grid::kTextWindowRows)) * width;
  std::copy(cells.begin() + moved, window_end, cells.begin());
  std::fill(window_end - moved, window_end, fill);
}

/// What changed on the screen since the last update.
struct ScreenChange {
  /// Rows by which the text window (rows 1-24) moved up first, each time
  /// taking the rows below it along and bringing a row in at its foot.
  int scrolled = 0;
  /// The cells written since, flagged where they stand after the move. The
  /// rows that came in are among them.
  std::vector<bool> written;
};

/// Folds `later` into `earlier`, two changes of one grid `width` wide, one
/// after the other: the cells flagged in `earlier` move up with the later
/// scroll, and the later ones join them.
inline void FoldChange(ScreenChange& earlier, const ScreenChange& later, int width) {
  ScrollTextWindow(earlier.written, width, later.scrolled, false);
  earlier.scrolled += later.scrolled;
  for (std::size_t i = 0; i < earlier.written.size(); ++i) {
    earlier.written[i] = earlier.written[i] || later.written[i];
  }
}

/// Where the console's screen is shown: the platform's text screen.
class Display {
 public:
  virtual ~Display() = default;

  /// The current PC video mode number (0 and 1: 40 columns, 2: 80 columns
  /// without colour, 3: 80 columns colour, 7: monochrome), read afresh.
  virtual int VideoMode() = 0;

  /// The platform cursor's row and column (from 1) when the program started.
  virtual std::pair<int, int> StartCursor() = 0;

  /// Shows `grid` after `change`: what the screen shows of the text window
  /// moves up by `change.scrolled` rows, then the cells flagged in
  /// `change.written` are shown, each with its character and attribute,
  /// whether or not it differs from what is shown. When the screen has
  /// changed under the program (a terminal resized, or the program stopped
  /// and continued), shows the whole grid afresh instead, cut to what the
  /// screen holds. A screen that cannot take more yet may show it later, but
  /// shows it whole before the cursor is shown.
  virtual void Update(const Grid& grid, const ScreenChange& change) = 0;

  /// Places the platform cursor at `row`, `column` and shows it.
  virtual void ShowCursor(int row, int column) = 0;

  /// Hides the platform cursor.
  virtual void HideCursor() = 0;

  /// Notes where the console cursor stands, so that a run ended from outside
  /// (a break or termination request) can still leave the platform cursor
  /// there. Moves and shows nothing.
  virtual void NoteCursor(int row, int column) = 0;

  /// Sounds the beep of code 7. The caller does not wait for it.
  virtual void Beep() = 0;

  /// Shows a start-up message where the cursor stands, with no line end,
  /// before the console has taken over the screen.
  virtual void WriteMessage(std::string_view text) = 0;

  /// Tells an operator who has no screen to look at (no terminal, as under
  /// cron) one line that matters: on standard error, after the program's
  /// name and ": ", with a line end, in one write. Where the screen is shown,
  /// does nothing.
  virtual void TellUnseen(std::string_view line) = 0;
};

/// The display of this platform: the controlling terminal when there is one
/// that can place its cursor, and none at all (every call a no-op, mode 3)
/// when there is not. `environment` gives NO_COLOR, TERM and the locale.
/// CGASNOWCHK, which on a CGA makes screen writes wait for the retrace, has
/// no effect here.
std::unique_ptr<Display> OpenPlatformDisplay(const Environment& environment);
