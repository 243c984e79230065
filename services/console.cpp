/*
 * Keeps a grid of character cells in memory and sends what changed in it to a Display. Text passes
 * through WriteBytes, which obeys control codes and leaves the rest to Put; Put, NewLine and Fill
 * change the grid and flag the cells in change_. Show then sends the flagged cells as one update
 * and clears the flags, so code that changes the grid or moves the cursor must end with it. Rows
 * and columns count from 1.
 */
#include "services/console.h"

#include <algorithm>
#include <new>

namespace {

int WidthOfMode(int mode) {
  return mode == 0 || mode == 1 ? 40 : 80;
}

}  // namespace

Console::Console(Display& display, ErrorState& errors)
    : display_(display),
      errors_(errors),
      grid_(WidthOfMode(display.VideoMode())),
      change_{0, std::vector<bool>(grid_.cells.size(), false)} {
  // A screen taller than 25 rows may start with its cursor below the rows we use.
  auto [row, column] = display_.StartCursor();
  row_ = std::clamp(row, 1, Grid::kRows);
  column_ = std::clamp(column, 1, grid_.width);
  display_.HideCursor();
  Show();
}

// Bits 0 to 3 hold the foreground, bits 4 to 6 the background and bit 7 is set for foregrounds
// from 16 up: 20 on 1 gives 0x04, 0x80 and 0x10, together 0x94. The foreground is stored before
// the background is checked, so it stays in force when the background raises an error.
void Console::SetColours(int foreground, int background, Site site) {
  if (foreground < 0 || foreground > 31) {
    errors_.Raise(kIllegalFunctionCall, site);
  }
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (foreground & 0x0F) |
                                         (foreground >= 16 ? 0x80 : 0));
  if (background < 0 || background > 15) {
    errors_.Raise(kIllegalFunctionCall, site);
  }
  // Three bits are kept, so background 9 gives the same attribute as 1.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((background & 7) << 4));
}

int Console::QueryVideoMode() {
  return display_.VideoMode();
}

void Console::ClearScreen() {
  Fill(1, Grid::kRows);
  row_ = 1;
  column_ = 1;
  Show();
}

void Console::MoveCursor(int row, int column, Site site) {
  if (row < 1 || row > Grid::kRows || column < 1 || column > grid_.width) {
    errors_.Raise(kIllegalFunctionCall, site);
  }
  row_ = row;
  column_ = column;
  Show();
}

// At column 71 of 80, ten bytes fit, 70 + 10 = 80, and Put then wraps to the next line; eleven
// start on a new line.
void Console::WriteText(std::string_view text) {
  if (text.empty()) {
    return;
  }
  // The fit rule counts every byte, control codes included, even at column 1.
  if (static_cast<std::size_t>(column_ - 1) + text.size() > static_cast<std::size_t>(grid_.width)) {
    NewLine();
  }
  WriteBytes(text);
  Show();
}

// Skips the fit rule: text runs on from the cursor and breaks wherever the line is full.
void Console::WriteRaw(std::string_view text) {
  WriteBytes(text);
  Show();
}

void Console::ResetAttribute() {
  attribute_ = 0x07;
}

void Console::EndLine() {
  NewLine();
  Show();
}

std::string Console::MakeSpaces(int count, Site site) {
  try {
    return std::string(static_cast<std::size_t>(count), ' ');
  } catch (const std::bad_alloc&) {
    errors_.Raise(kOutOfStringSpace, site);
  }
}

void Console::ReleaseScreen() {
  Show();
  display_.ShowCursor(row_, column_);
}

// Nothing is redrawn or read back, so the grid does not know what another program wrote meanwhile.
void Console::ReclaimScreen() {
  display_.HideCursor();
}

void Console::HandBack() {
  Show();
  display_.ShowCursor(row_, column_);
}

void Console::WriteBytes(std::string_view text) {
  for (char c : text) {
    // char may be signed; unsigned, the codes from 128 up reach Put as themselves.
    auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 7:
        display_.Beep();
        break;
      case 9:
        // Blanks up to the next column of 9, 17, 25 and so on: three from column 14. They
        // overwrite the cells they pass.
        for (int spaces = 8 - (column_ - 1) % 8; spaces > 0; --spaces) {
          Put(' ');
        }
        break;
      case 10:
      // A carriage return moves down as a line feed does, so the pair gives two new lines.
      case 13:
        NewLine();
        break;
      case 11:
        row_ = 1;
        column_ = 1;
        break;
      case 12:
        Fill(1, Grid::kRows);
        row_ = 1;
        column_ = 1;
        break;
      // Codes 28 to 31 move the cursor and leave the cells alone. Right and down stop at the end
      // of the text window instead of scrolling it.
      case 28:
        if (column_ < grid_.width) {
          ++column_;
        } else if (row_ < Grid::kTextWindowRows) {
          ++row_;
          column_ = 1;
        }
        break;
      case 29:
        if (column_ > 1) {
          --column_;
        } else if (row_ > 1) {
          --row_;
          column_ = grid_.width;
        }
        break;
      case 30:
        row_ = std::max(row_ - 1, 1);
        break;
      case 31:
        if (row_ < Grid::kTextWindowRows) {
          ++row_;
        }
        break;
      default:
        Put(byte);
        break;
    }
  }
}

void Console::Put(std::uint8_t byte) {
  std::size_t index = grid_.Index(row_, column_);
  grid_.cells[index] = Cell{byte, attribute_};
  change_.written[index] = true;
  any_written_ = true;
  // A byte in the last column wraps at once, which on the window's last row scrolls it.
  if (column_ == grid_.width) {
    NewLine();
  } else {
    ++column_;
  }
}

void Console::NewLine() {
  column_ = 1;
  if (row_ < Grid::kTextWindowRows) {
    ++row_;
    return;
  }
  // The screen moves its own rows; the flags of cells written before the
  // scroll move with them, and only the new blank row is sent besides.
  ScrollTextWindow(grid_.cells, grid_.width, 1, Cell{' ', attribute_});
  ScrollTextWindow(change_.written, grid_.width, 1, false);
  ++change_.scrolled;
  Fill(Grid::kTextWindowRows, Grid::kTextWindowRows);
  row_ = Grid::kTextWindowRows;
}

void Console::Fill(int first_row, int last_row) {
  auto begin = static_cast<std::ptrdiff_t>(grid_.Index(first_row, 1));
  // The start of the row after the last, used as an exclusive end.
  auto end = static_cast<std::ptrdiff_t>(grid_.Index(last_row + 1, 1));
  std::fill(grid_.cells.begin() + begin, grid_.cells.begin() + end, Cell{' ', attribute_});
  std::fill(change_.written.begin() + begin, change_.written.begin() + end, true);
  any_written_ = true;
}

// Every public operation ends here: one update for the cells it wrote or
// blanked, and the cursor noted for a hand-back from outside.
void Console::Show() {
  if (any_written_) {
    display_.Update(grid_, change_);
    std::fill(change_.written.begin(), change_.written.end(), false);
    change_.scrolled = 0;
    any_written_ = false;
  }
  if (row_ != noted_row_ || column_ != noted_column_) {
    display_.NoteCursor(row_, column_);
    noted_row_ = row_;
    noted_column_ = column_;
  }
}
