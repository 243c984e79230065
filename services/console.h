#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "services/errors.h"

/// The text screen of 25 rows of 40 or 80 columns, with one current attribute
/// and a cursor of its own. Every cell the console writes or blanks takes the
/// current attribute; rows 1-24 form the text window that scrolls, row 25 is
/// never scrolled. After each operation that changes cells, the changed cells
/// are shown through the display in one update.
class Console {
 public:
  /// Takes over the screen: reads the video mode (and so the width, 40 for
  /// modes 0 and 1, else 80), takes the platform cursor as its own, sets the
  /// attribute to 0x07 and hides the cursor. Writes nothing.
  Console(Display& display, ErrorState& errors);

  /// Sets the foreground (0-31; 16-31 blink) and then the background (0-15,
  /// shown as 0-7). Raises error 5 at `site` for a value out of range; a valid
  /// foreground is in force even when the background then fails.
  void SetColours(int foreground, int background, Site site);

  /// The platform's current video mode, read afresh.
  int QueryVideoMode();

  /// Fills every cell with spaces in the current attribute; cursor to 1,1.
  void ClearScreen();

  /// Moves the cursor. Raises error 5 at `site`, without moving, for a row
  /// outside 1-25 or a column outside 1-width.
  void MoveCursor(int row, int column, Site site);

  /// Writes `text` at the cursor: first a new line when it does not fit the
  /// rest of the row, then each byte, control codes doing their actions.
  void WriteText(std::string_view text);

  /// Writes `text` as WriteText does, without the fit rule.
  void WriteRaw(std::string_view text);

  /// The current attribute becomes 0x07.
  void ResetAttribute();

  /// A new line: column 1, next row; on rows 24 and 25 the text window
  /// scrolls and the cursor lands on row 24.
  void EndLine();

  /// A new text of `count` spaces (0-32767); error 14 at `site` when no
  /// storage is left for it.
  std::string MakeSpaces(int count, Site site);

  /// Before a command runs: shows what is pending, then places the platform
  /// cursor at the console cursor and shows it.
  void ReleaseScreen();

  /// After the command: hides the platform cursor again. The console cursor is
  /// unchanged; nothing is read back from the screen.
  void ReclaimScreen();

  /// Passes `line` to the display for an operator who cannot see the screen;
  /// where the screen is seen, nothing happens.
  void TellUnseen(std::string_view line) { display_.TellUnseen(line); }

  /// At program end: hands the screen back with the platform cursor shown at
  /// the console cursor. Cells are left as they are.
  void HandBack();

  int Width() const { return grid_.width; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  std::uint8_t Attribute() const { return attribute_; }
  const Grid& Cells() const { return grid_; }

 private:
  void Put(std::uint8_t byte);
  void WriteBytes(std::string_view text);
  void NewLine();
  void Fill(int first_row, int last_row);
  void Show();

  Display& display_;
  ErrorState& errors_;
  Grid grid_;
  // What changed since the last update.
  ScreenChange change_;
  bool any_written_ = false;
  int row_ = 1;
  int column_ = 1;
  int noted_row_ = 0;
  int noted_column_ = 0;
  std::uint8_t attribute_ = 0x07;
};
