/*
 * Runs the fatal report, the program end and the start-up checks against a fake display and fake
 * handlers. The report tests draw a marked screen, copy its cells, write the report and compare
 * cell by cell, so that a stray change anywhere on the screen shows up as well as a wrong report.
 */
#include "services/program_end.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_display.h"
#include "fakes/fake_handlers.h"

namespace {

// The console is built from the display and the error state, so both are declared before it:
// members are constructed in that order and destroyed in reverse.
struct Rig {
  Rig() : console(display, errors) {}

  FakeDisplay display;
  ErrorState errors;
  Console console;
};

// The run's screen: cleared in bright white on blue, a mark in column 1 of each row.
void DrawRunScreen(Console& console) {
  console.SetColours(15, 1, Site::kRunColours);
  console.ClearScreen();
  // Row 1 gets 'a' and row 25 gets 'y', so a scroll can be told from the letters in column 1.
  for (int row = 1; row <= Grid::kRows; ++row) {
    console.MoveCursor(row, 1, Site::kHeader);
    console.WriteText(std::string(1, static_cast<char>('a' + row - 1)));
  }
}

// Reads `length` cells of one row from `column` on, without wrapping; the caller keeps the range
// within the row.
std::string Text(const Grid& grid, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>(grid.At(row, column + static_cast<int>(i)).ch);
  }
  return text;
}

// The starting column must not matter: from row 3, column 40, the report still begins at column 1
// of row 4.
TEST(FatalReportTest, StandsOneRowBelowTheCursorInLightGrey) {
  struct Case {
    std::pair<int, int> cursor;
    int number;
    Site site;
    const char* report;
  } cases[] = {
      {{3, 1}, 53, Site::kConfigOpen, "Error 53  at pgm-ctr: 200 "},
      {{3, 40}, 62, Site::kConfigRead4, "Error 62  at pgm-ctr: 240 "},
      {{10, 5}, 5, Site::kQuietPreCommand, "Error 5  at pgm-ctr: 300 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    Rig rig;
    DrawRunScreen(rig.console);
    rig.console.MoveCursor(c.cursor.first, c.cursor.second, Site::kHeader);
    // A copy, taken after the cursor is placed, so that the later comparison sees only what the
    // report changed.
    Grid before = rig.console.Cells();
    WriteFatalReport(rig.console, c.number, static_cast<std::int32_t>(c.site));
    const Grid& grid = rig.console.Cells();
    int row = c.cursor.first + 1;
    std::string report = c.report;
    EXPECT_EQ(Text(grid, row, 1, report.size()), report);
    // Every cell outside the report must keep both its character and its attribute, including the
    // rest of the report's own row.
    for (int r = 1; r <= Grid::kRows; ++r) {
      for (int column = 1; column <= grid.width; ++column) {
        bool in_report = r == row && column <= static_cast<int>(report.size());
        const Cell& cell = grid.At(r, column);
        if (in_report) {
          ASSERT_EQ(cell.attr, 0x07) << r << "," << column;
        } else {
          ASSERT_EQ(cell, before.At(r, column)) << r << "," << column;
        }
      }
    }
    EXPECT_EQ(rig.console.Row(), row);
    // The report ends without a line end, so the cursor rests just after its last blank: 26
    // characters leave it in column 27.
    EXPECT_EQ(rig.console.Column(), static_cast<int>(report.size()) + 1);
  }
}

// From rows 24 and 25 the line end scrolls first, after the attribute reset,
// so the row brought in is blank in light grey and row 25 is kept.
TEST(FatalReportTest, ScrollsFromTheLastRowsAndLandsOnRow24) {
  // Both starts must give the same screen, with the report on row 24.
  for (int start_row : {24, 25}) {
    SCOPED_TRACE(start_row);
    Rig rig;
    DrawRunScreen(rig.console);
    rig.console.MoveCursor(start_row, 1, Site::kHeader);
    Grid before = rig.console.Cells();
    WriteFatalReport(rig.console, 53, static_cast<std::int32_t>(Site::kAreasOpen));
    const Grid& grid = rig.console.Cells();
    std::string report = "Error 53  at pgm-ctr: 400 ";
    EXPECT_EQ(Text(grid, 24, 1, report.size()), report);
    for (int column = 1; column <= grid.width; ++column) {
      if (column > static_cast<int>(report.size())) {
        ASSERT_EQ(grid.At(24, column), (Cell{' ', 0x07})) << column;
      } else {
        ASSERT_EQ(grid.At(24, column).attr, 0x07) << column;
      }
    }
    // Each row moved up by one, so row 1 now holds the 'b' that row 2 had.
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(grid.At(row, 1), before.At(row + 1, 1)) << row;
    }
    // 'y' is row 25's own mark, and 0x1F is bright white (15) on blue (1).
    EXPECT_EQ(grid.At(25, 1), (Cell{'y', 0x1F}));
  }
}

// The cursor must be shown again where the program last put it, not at a default place.
TEST(EndProgramTest, HandsTheScreenBackAndWithdrawsTheHandlers) {
  Rig rig;
  rig.console.MoveCursor(6, 12, Site::kHeader);
  FakeHandlers handlers;
  handlers.Install();
  EndProgram(rig.console, handlers);
  EXPECT_FALSE(handlers.Installed());
  EXPECT_TRUE(rig.display.cursor_shown);
  EXPECT_EQ(rig.display.shown_cursor, std::make_pair(6, 12));
}

// The case with version 1 and no memory fails both checks and pins their order; version 2 is the
// lowest that passes.
TEST(StartupMessageTest, FirstFailingCheckDecides) {
  struct Case {
    int dos_major;
    bool memory_ok;
    std::optional<std::string_view> message;
  } cases[] = {
      {1, true, kOldDosMessage},    {1, false, kOldDosMessage},   {0, true, kOldDosMessage},
      {2, false, kNoMemoryMessage}, {5, false, kNoMemoryMessage}, {2, true, std::nullopt},
      {5, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dos_major << " " << c.memory_ok);
    EXPECT_EQ(StartupMessage(c.dos_major, c.memory_ok), c.message);
  }
}

}  // namespace
