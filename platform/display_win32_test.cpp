// Runs in a console of its own (e2e/in_wine_console.sh gives the test program
// one): the cells and the cursor are read back from the console itself.
#include "platform/display_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/display.h"

namespace {

class Win32DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console_, INVALID_HANDLE_VALUE) << "no console: run through e2e/in_wine_console.sh";
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    DWORD done = 0;
    for (SHORT row = 0; row < Grid::kRows; ++row) {
      COORD at{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row)};
      FillConsoleOutputCharacterW(console_, L'.', 80, at, &done);
      FillConsoleOutputAttribute(console_, 0x07, 80, at, &done);
    }
    display_ = OpenPlatformDisplay(ProgramEnvironment());
  }
  void TearDown() override {
    display_.reset();
    if (console_ != INVALID_HANDLE_VALUE) {
      CloseHandle(console_);
    }
  }

  // The cell at `row`, `column` of the window, both from 1.
  CHAR_INFO CellAt(int row, int column) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    CHAR_INFO cell{};
    auto x = static_cast<SHORT>(info.srWindow.Left + column - 1);
    auto y = static_cast<SHORT>(info.srWindow.Top + row - 1);
    SMALL_RECT area{x, y, x, y};
    ReadConsoleOutputW(console_, &cell, COORD{1, 1}, COORD{0, 0}, &area);
    return cell;
  }
  // The cursor's row and column in the window, and whether it shows.
  std::pair<std::pair<int, int>, bool> Cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(console_, &cursor);
    return {{info.dwCursorPosition.Y - info.srWindow.Top + 1,
             info.dwCursorPosition.X - info.srWindow.Left + 1},
            cursor.bVisible != 0};
  }

  HANDLE console_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<Display> display_;
};

TEST_F(Win32DisplayTest, ShowsTheWrittenCellsByTheirGlyphsAndNoOthers) {
  Grid grid;
  std::vector<bool> written(grid.cells.size(), false);
  struct Case {
    int column;
    std::uint8_t ch;
    std::uint8_t attr;
    wchar_t glyph;
    WORD shown;
  } cases[] = {
      {1, 'A', 0x1F, L'A', 0x1F},       {2, 0x01, 0x1F, L'\u263A', 0x1F},
      {3, 0x7F, 0x4E, L'\u2302', 0x4E}, {4, 0xB0, 0x07, L'\u2591', 0x07},
      {5, 0x82, 0x0F, L'\u00E9', 0x0F}, {6, 'B', 0x9F, L'B', 0x1F},  // no blink: steady
  };
  for (const Case& c : cases) {
    grid.At(3, c.column) = {c.ch, c.attr};
    written[grid.Index(3, c.column)] = true;
  }
  // A cell changed in the grid but not flagged stays as it was.
  grid.At(3, 8) = {'X', 0x1F};
  display_->Update(grid, {0, written});
  for (const Case& c : cases) {
    CHAR_INFO cell = CellAt(3, c.column);
    EXPECT_EQ(cell.Char.UnicodeChar, c.glyph) << c.column;
    EXPECT_EQ(cell.Attributes, c.shown) << c.column;
  }
  EXPECT_EQ(CellAt(3, 7).Char.UnicodeChar, L'.');
  EXPECT_EQ(CellAt(3, 8).Char.UnicodeChar, L'.');
  EXPECT_EQ(CellAt(3, 8).Attributes, 0x07);
}

TEST_F(Win32DisplayTest, PlacesShowsAndHidesTheCursor) {
  display_->ShowCursor(4, 9);
  EXPECT_EQ(Cursor(), std::make_pair(std::make_pair(4, 9), true));
  display_->HideCursor();
  EXPECT_FALSE(Cursor().second);
}

// What the break handler does on its thread: the console comes back with the
// cursor at the console cursor, and the run draws nothing more on it.
TEST_F(Win32DisplayTest, HandingBackShowsTheCursorWhereTheConsoleLeftItAndEndsTheDrawing) {
  display_->HideCursor();
  display_->NoteCursor(6, 12);
  HandBackConsole();
  EXPECT_EQ(Cursor(), std::make_pair(std::make_pair(6, 12), true));

  Grid grid;
  grid.At(1, 1) = {'Z', 0x1F};
  display_->Update(grid, {0, std::vector<bool>(grid.cells.size(), true)});
  display_->HideCursor();
  EXPECT_EQ(CellAt(1, 1).Char.UnicodeChar, L'.');
  EXPECT_TRUE(Cursor().second);
}

}  // namespace
