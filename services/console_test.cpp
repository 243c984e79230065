/*
 * Drives the console through its public calls against a fake display and checks both sides: the
 * console's own grid, cursor and attribute, and the updates, beeps and cursor state that the
 * display recorded. Tests build a fresh Rig for each case, so no cells, flags or cursor position
 * carry over from one case to the next. Most set a starting state with MoveCursor, SetColours or
 * MarkRows first and then run the one operation under test. No trap is armed here, so a raised
 * error arrives as FatalError, which Fatal turns into a value to compare.
 */
#include "services/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "fakes/fake_display.h"

namespace {

// The order of the members matters: the console keeps references to the display and the error
// state, so both must be built before it and outlive it. Members are built in the order of
// declaration, whatever the initialiser list says.
struct Rig {
  explicit Rig(int mode = 3, std::pair<int, int> start = {1, 1})
      : display(mode, start), console(display, errors) {}

  FakeDisplay display;
  ErrorState errors;
  Console console;
};

// Rows and columns count from 1. Only the characters are joined, so a difference in attribute
// alone does not show in the result, which is as long as the grid is wide.
std::string RowText(const Grid& grid, int row) {
  std::string text;
  for (int column = 1; column <= grid.width; ++column) {
    text += static_cast<char>(grid.At(row, column).ch);
  }
  return text;
}

// Row r holds the letter 'a' + r - 1 in column 1, in attribute 0x07.
void MarkRows(Console& console) {
  // Each row is reached by a cursor move, not by a line end, which would scroll the earlier
  // letters away from row 24 on. Row 24 ends up with 'x' and row 25 with 'y', and the cursor stays
  // at 25,2.
  for (int row = 1; row <= Grid::kRows; ++row) {
    console.MoveCursor(row, 1, Site::kHeader);
    console.WriteText(std::string(1, static_cast<char>('a' + row - 1)));
  }
}

// Returns the fatal error that the action threw, or nothing when it returned normally. Another
// type of exception is not caught here and fails the test that runs it.
std::optional<FatalError> Fatal(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error;
  }
  return std::nullopt;
}

std::pair<int, int> Cursor(const Console& console) {
  return {console.Row(), console.Column()};
}

TEST(ConsoleTest, StartTakesModeWidthAndCursorAndWritesNothing) {
  struct Case {
    int mode;
    std::pair<int, int> start;
    int width;
    std::pair<int, int> cursor;
  } cases[] = {
      {0, {5, 7}, 40, {5, 7}},
      {1, {1, 1}, 40, {1, 1}},
      {2, {25, 80}, 80, {25, 80}},
      {3, {3, 1}, 80, {3, 1}},
      {7, {1, 1}, 80, {1, 1}},
      // A taller or wider screen may have its cursor past the rows and columns used.
      {3, {43, 90}, 80, {25, 80}},
      {1, {2, 60}, 40, {2, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Rig rig(c.mode, c.start);
    EXPECT_EQ(rig.console.Width(), c.width);
    EXPECT_EQ(Cursor(rig.console), c.cursor);
    // The display must hold the position after clamping: a start at 43,90 in mode 3 is noted as
    // 25,80. This happens without an update, since no cell has changed.
    EXPECT_EQ(rig.display.noted_cursor, c.cursor);
    EXPECT_EQ(rig.console.Attribute(), 0x07);
    EXPECT_FALSE(rig.display.cursor_shown);
    EXPECT_TRUE(rig.display.updates.empty());
  }
}

// The fit rule compares the length with the cells left on the row. From column 41 of 80 there are
// 40 left: 40 bytes stay and the cursor wraps to 4,1, while 41 bytes start on row 4 and end with
// the cursor at column 42. A text of 81 fits no row, yet it still moves on first, fills row 4 and
// puts its last byte at 5,1.
TEST(ConsoleTest, WriteTextFitsWholeTextOnARowOrStartsTheNext) {
  struct Case {
    const char* name;
    int mode;
    int column;  // on row 3
    int length;
    bool raw;
    std::pair<int, int> first;  // where the first byte lands
    std::pair<int, int> cursor;
  } cases[] = {
      {"fills the row from column 1", 3, 1, 80, false, {3, 1}, {4, 1}},
      {"exactly fills the rest", 3, 41, 40, false, {3, 41}, {4, 1}},
      {"one byte too many", 3, 41, 41, false, {4, 1}, {4, 42}},
      {"longer than the row at column 1", 3, 1, 81, false, {4, 1}, {5, 2}},
      {"short text", 3, 10, 5, false, {3, 10}, {3, 15}},
      {"narrow screen", 1, 1, 41, false, {4, 1}, {5, 2}},
      {"narrow screen fills the row", 1, 1, 40, false, {3, 1}, {4, 1}},
      {"raw ignores the fit rule", 3, 41, 41, true, {3, 41}, {4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.mode);
    rig.console.MoveCursor(3, c.column, Site::kHeader);
    std::string text;
    for (int i = 0; i < c.length; ++i) {
      // Neighbouring cells get different letters, so a text that lands one cell off fails the
      // comparison below.
      text += static_cast<char>('A' + i % 26);
    }
    if (c.raw) {
      rig.console.WriteRaw(text);
    } else {
      rig.console.WriteText(text);
    }
    const Grid& grid = rig.console.Cells();
    // Walks the grid from the expected first cell, wrapping at the width. No case comes near row
    // 24, so nothing scrolls and the row numbers hold.
    auto [row, column] = c.first;
    for (char expected : text) {
      ASSERT_EQ(grid.At(row, column).ch, static_cast<std::uint8_t>(expected))
          << row << "," << column;
      if (++column > grid.width) {
        ++row;
        column = 1;
      }
    }
    // A text moved to the next row must leave no part of itself behind on row 3.
    if (c.first.first == 4) {
      EXPECT_EQ(RowText(grid, 3), std::string(static_cast<std::size_t>(grid.width), ' '));
    }
    EXPECT_EQ(Cursor(rig.console), c.cursor);
  }
}

TEST(ConsoleTest, EmptyTextChangesNothing) {
  Rig rig;
  // Column 80 leaves a single cell, where a wrongly applied fit rule or a wrap would be seen at
  // once as a changed cursor.
  rig.console.MoveCursor(3, 80, Site::kHeader);
  rig.console.WriteText("");
  rig.console.WriteRaw("");
  EXPECT_EQ(Cursor(rig.console), std::make_pair(3, 80));
  EXPECT_TRUE(rig.display.updates.empty());
}

TEST(ConsoleTest, NewLineScrollsOnlyFromRows24And25) {
  struct Case {
    int row;
    bool scrolls;
    int row_after;
  } cases[] = {{1, false, 2}, {23, false, 24}, {24, true, 24}, {25, true, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Rig rig;
    MarkRows(rig.console);
    // Set after the rows are marked, so that a blank row brought in by a scroll (0x1F) differs
    // from the rows that only moved (0x07).
    rig.console.SetColours(15, 1, Site::kRunColours);
    rig.console.MoveCursor(c.row, 5, Site::kHeader);
    rig.console.EndLine();
    EXPECT_EQ(Cursor(rig.console), std::make_pair(c.row_after, 1));
    const Grid& grid = rig.console.Cells();
    for (int row = 1; row <= 23; ++row) {
      // After a scroll each row shows the letter of the row below it: row 1 holds 'b' and row 23
      // holds the 'x' that stood on row 24.
      char letter = static_cast<char>('a' + row - 1 + (c.scrolls ? 1 : 0));
      EXPECT_EQ(grid.At(row, 1), (Cell{static_cast<std::uint8_t>(letter), 0x07})) << row;
    }
    if (c.scrolls) {
      for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(grid.At(24, column), (Cell{' ', 0x1F})) << column;
      }
    } else {
      EXPECT_EQ(grid.At(24, 1), (Cell{'x', 0x07}));
    }
    // Row 25 keeps its letter in every case, even when the new line starts there and the window
    // above it scrolls.
    EXPECT_EQ(grid.At(25, 1), (Cell{'y', 0x07}));
  }
}

TEST(ConsoleTest, EndLineLeavesTheRestOfTheRow) {
  Rig rig;
  rig.console.WriteText("abcdef");
  rig.console.MoveCursor(1, 3, Site::kHeader);
  rig.console.EndLine();
  // The cursor stood on the 'c', so a line end that blanked the rest of the row would lose "cdef".
  EXPECT_EQ(RowText(rig.console.Cells(), 1).substr(0, 6), "abcdef");
  EXPECT_EQ(Cursor(rig.console), std::make_pair(2, 1));
}

// Stops lie 8 columns apart, at 1, 9, 17 and so on. From column 8 one space reaches 9, while from
// 9 a full 8 are needed to reach 17. From 76 the next stop would be 81, past the row, so 5 spaces
// fill columns 76 to 80 and the cursor wraps to 4,1.
TEST(ConsoleTest, TabWritesSpacesToTheNextStop) {
  struct Case {
    int column;
    int spaces;
    std::pair<int, int> cursor;
  } cases[] = {
      {1, 8, {3, 9}}, {8, 1, {3, 9}}, {9, 8, {3, 17}}, {76, 5, {4, 1}}, {73, 8, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    Rig rig;
    rig.console.MoveCursor(3, 1, Site::kHeader);
    // The row is filled first so that the spaces of the tab can be told from cells it never
    // touched, by character and by attribute.
    rig.console.WriteText(std::string(80, 'x'));
    rig.console.SetColours(15, 1, Site::kRunColours);
    rig.console.MoveCursor(3, c.column, Site::kHeader);
    rig.console.WriteText("\t");
    EXPECT_EQ(Cursor(rig.console), c.cursor);
    const Grid& grid = rig.console.Cells();
    for (int column = 1; column <= 80; ++column) {
      bool spaced = column >= c.column && column < c.column + c.spaces;
      EXPECT_EQ(grid.At(3, column), (spaced ? Cell{' ', 0x1F} : Cell{'x', 0x07})) << column;
    }
  }
}

// Codes 10 and 13 each give a new line on their own, and 11 goes to 1,1 without clearing. Codes 28
// to 31 step right, left, up and down. A step right from column 80 wraps on rows up to 23 but
// stays put on 24 and 25, where these codes do not scroll. A step left from 25,1 does cross into
// row 24. No case starts a new line on row 24 or 25, so no update is due.
TEST(ConsoleTest, ControlCodesMoveTheCursorWithoutWriting) {
  struct Case {
    std::uint8_t code;
    std::pair<int, int> from;
    std::pair<int, int> to;
  } cases[] = {
      {10, {5, 7}, {6, 1}},     {13, {5, 7}, {6, 1}},     {11, {5, 7}, {1, 1}},
      {28, {3, 5}, {3, 6}},     {28, {3, 80}, {4, 1}},    {28, {23, 80}, {24, 1}},
      {28, {24, 80}, {24, 80}}, {28, {25, 80}, {25, 80}}, {29, {3, 5}, {3, 4}},
      {29, {3, 1}, {2, 80}},    {29, {25, 1}, {24, 80}},  {29, {1, 1}, {1, 1}},
      {30, {3, 5}, {2, 5}},     {30, {1, 5}, {1, 5}},     {30, {25, 5}, {24, 5}},
      {31, {23, 5}, {24, 5}},   {31, {24, 5}, {24, 5}},   {31, {25, 5}, {25, 5}},
      {7, {3, 5}, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int{c.code} << " from " << c.from.first << "," << c.from.second);
    Rig rig;
    rig.console.MoveCursor(c.from.first, c.from.second, Site::kHeader);
    rig.console.WriteRaw(std::string(1, static_cast<char>(c.code)));
    EXPECT_EQ(Cursor(rig.console), c.to);
    EXPECT_TRUE(rig.display.updates.empty());
    EXPECT_EQ(rig.display.beeps, c.code == 7 ? 1 : 0);
  }
}

TEST(ConsoleTest, OtherLowBytesAreShownAsCharacters) {
  for (std::uint8_t code : {0, 1, 8, 27, 127, 255}) {
    SCOPED_TRACE(int{code});
    Rig rig;
    rig.console.MoveCursor(3, 5, Site::kHeader);
    // The text is built with a length, so byte 0 is a real one-byte text and not the end of an
    // empty one. Codes 8, 27 and 127 must appear as characters, with no backspace, escape or
    // delete action.
    rig.console.WriteText(std::string(1, static_cast<char>(code)));
    EXPECT_EQ(rig.console.Cells().At(3, 5).ch, code);
    EXPECT_EQ(Cursor(rig.console), std::make_pair(3, 6));
  }
}

TEST(ConsoleTest, BeepLetsTheTextGoOn) {
  Rig rig;
  rig.console.WriteText("a\ab");
  EXPECT_EQ(rig.display.beeps, 1);
  // The beep takes no cell: 'b' follows 'a' directly and column 3 is still blank.
  EXPECT_EQ(RowText(rig.console.Cells(), 1).substr(0, 3), "ab ");
}

TEST(ConsoleTest, FormFeedClearsAndWritesOnFromTheTop) {
  Rig rig;
  MarkRows(rig.console);
  rig.console.SetColours(15, 1, Site::kRunColours);
  rig.console.MoveCursor(10, 10, Site::kHeader);
  rig.console.WriteText("ab\fcd");
  const Grid& grid = rig.console.Cells();
  EXPECT_EQ(grid.At(1, 1), (Cell{'c', 0x1F}));
  EXPECT_EQ(grid.At(1, 2), (Cell{'d', 0x1F}));
  // The form feed also wipes the "ab" written just before it in the same text, so everything after
  // the first two cells is blank in the new attribute, row 25 included.
  for (std::size_t i = 2; i < grid.cells.size(); ++i) {
    ASSERT_EQ(grid.cells[i], (Cell{' ', 0x1F})) << i;
  }
  EXPECT_EQ(Cursor(rig.console), std::make_pair(1, 3));
}

// The low four bits hold the foreground, bits 4 to 6 the background and bit 7 the blink.
// Foreground 31 is 15 plus 16 for blink, so with background 1 it gives 0x0F + 0x10 + 0x80 = 0x9F.
// Background 9 is shown as 9 - 8 = 1, giving 0x17.
TEST(ConsoleTest, SetColoursFollowsTheAttributeRules) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t before;  // reached by a valid set colours
    std::uint8_t after;
    bool error;
  } cases[] = {
      {31, 1, 0x07, 0x9F, false}, {7, 9, 0x07, 0x17, false},
      {15, 1, 0x07, 0x1F, false}, {15, 0, 0x07, 0x0F, false},
      {7, 0, 0x9F, 0x07, false},  // the old blink bit is dropped
      {32, 1, 0x1F, 0x1F, true},  {-1, 1, 0x1F, 0x1F, true},
      {15, 16, 0x07, 0x0F, true},  // the foreground is already in force
      {15, -1, 0x17, 0x1F, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.foreground << "," << c.background);
    Rig rig;
    // Undoes the packing to reach the starting attribute through a valid call: 0x9F becomes
    // foreground 15 + 16 = 31 and background 1.
    rig.console.SetColours((c.before & 0x0F) | ((c.before & 0x80) ? 16 : 0), (c.before >> 4) & 7,
                           Site::kRunColours);
    ASSERT_EQ(rig.console.Attribute(), c.before);
    // The site differs from the one used for the setup, so the location checked below can only
    // come from this call.
    auto fatal = Fatal([&] { rig.console.SetColours(c.foreground, c.background, Site::kHeader); });
    EXPECT_EQ(rig.console.Attribute(), c.after);
    ASSERT_EQ(fatal.has_value(), c.error);
    if (fatal) {
      EXPECT_EQ(fatal->number, 5);
      EXPECT_EQ(fatal->location, static_cast<std::int32_t>(Site::kHeader));
    }
  }
}

TEST(ConsoleTest, MoveCursorRaisesError5WithoutMoving) {
  struct Case {
    int mode;
    int row;
    int column;
    bool error;
  } cases[] = {
      {3, 25, 1, false}, {3, 1, 80, false}, {3, 0, 1, true},  {3, 26, 1, true}, {3, 1, 0, true},
      {3, 1, 81, true},  {1, 1, 40, false}, {1, 1, 41, true}, {3, -1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column << " mode " << c.mode);
    Rig rig(c.mode, {3, 4});
    auto fatal = Fatal([&] { rig.console.MoveCursor(c.row, c.column, Site::kHeader); });
    ASSERT_EQ(fatal.has_value(), c.error);
    if (fatal) {
      EXPECT_EQ(fatal->number, 5);
      EXPECT_EQ(fatal->location, static_cast<std::int32_t>(Site::kHeader));
      EXPECT_EQ(Cursor(rig.console), std::make_pair(3, 4));
    } else {
      EXPECT_EQ(Cursor(rig.console), std::make_pair(c.row, c.column));
      // Each accepted move is passed on to the display at once, not held back until the next
      // update.
      EXPECT_EQ(rig.display.noted_cursor, std::make_pair(c.row, c.column));
    }
  }
}

TEST(ConsoleTest, ClearScreenBlanksEveryCellInTheCurrentAttribute) {
  Rig rig;
  MarkRows(rig.console);
  rig.console.SetColours(15, 1, Site::kRunColours);
  rig.console.ClearScreen();
  const Grid& grid = rig.console.Cells();
  ASSERT_EQ(grid.cells.size(), 2000U);
  for (const Cell& cell : grid.cells) {
    ASSERT_EQ(cell, (Cell{' ', 0x1F}));
  }
  EXPECT_EQ(Cursor(rig.console), std::make_pair(1, 1));
  // Every cell counts as written, including those that already held a space.
  EXPECT_EQ(rig.display.updates.back().change.written, std::vector<bool>(2000, true));
}

TEST(ConsoleTest, ResetAttributeGivesLightGreyOnBlack) {
  Rig rig;
  // Foreground 31 on background 7 gives 0xFF, so the reset has to clear the blink and background
  // bits as well as change the foreground.
  rig.console.SetColours(31, 7, Site::kRunColours);
  rig.console.ResetAttribute();
  EXPECT_EQ(rig.console.Attribute(), 0x07);
}

TEST(ConsoleTest, MakeSpacesGivesTheCount) {
  Rig rig;
  EXPECT_EQ(rig.console.MakeSpaces(0, Site::kClosingSpaces), "");
  EXPECT_EQ(rig.console.MakeSpaces(30, Site::kClosingSpaces), std::string(30, ' '));
}

// Cells that are written are sent whatever they held: a command may have drawn
// over them since the last update.
TEST(ConsoleTest, UpdateSendsEveryCellWrittenSinceTheLastOne) {
  Rig rig;
  rig.console.WriteText("AB");
  rig.console.MoveCursor(1, 1, Site::kHeader);
  rig.console.WriteText("A");
  ASSERT_EQ(rig.display.updates.size(), 2U);
  // Writing 'A' over the same 'A' still flags cell 0. The 'B' was sent in the first update, so it
  // is in the grid but no longer flagged.
  std::vector<bool> expected(2000, false);
  expected[0] = true;
  EXPECT_EQ(rig.display.updates[1].change.written, expected);
  EXPECT_EQ(rig.display.updates[1].grid.At(1, 2).ch, 'B');
}

// An update belongs to the whole operation: the 200 bytes cover several rows, and the text with
// codes even clears the screen midway, yet each sends one. Releasing the screen with nothing
// pending sends none.
TEST(ConsoleTest, OneUpdatePerOperationThatChangesCells) {
  struct Case {
    const char* name;
    std::function<void(Console&)> action;
    std::size_t updates;
  } cases[] = {
      {"a long text", [](Console& c) { c.WriteText(std::string(200, 'x')); }, 1},
      {"a text with codes", [](Console& c) { c.WriteText("a\tb\r\nc\fd"); }, 1},
      {"a raw text", [](Console& c) { c.WriteRaw("Error 5 "); }, 1},
      {"clear screen", [](Console& c) { c.ClearScreen(); }, 1},
      {"end line without a scroll", [](Console& c) { c.EndLine(); }, 0},
      {"move cursor", [](Console& c) { c.MoveCursor(5, 5, Site::kHeader); }, 0},
      {"set colours", [](Console& c) { c.SetColours(15, 1, Site::kRunColours); }, 0},
      {"release and reclaim",
       [](Console& c) {
         c.ReleaseScreen();
         c.ReclaimScreen();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.action(rig.console);
    EXPECT_EQ(rig.display.updates.size(), c.updates);
  }
}

// The screen moves its own rows: only the row that comes in is sent, and
// cells written before a scroll in the same operation move with their flags.
TEST(ConsoleTest, AScrollSendsOnlyTheRowsThatCameIn) {
  // The long text scrolls twice. Its 100 bytes do not fit, so a new line scrolls first; the 80th
  // byte fills row 24 and the second scroll lifts that row to 23. The last 20 bytes go on the new
  // row 24, so rows 23 and 24 are sent.
  struct Case {
    const char* name;
    std::function<void(Console&)> action;
    int scrolled;
    int first_row_sent;
  } cases[] = {
      {"end line on row 24", [](Console& c) { c.EndLine(); }, 1, 24},
      // Not fitting the row, the text starts on a new one; its 80th cell ends
      // that row too, and the rest lands on the row brought in then.
      {"a text longer than a row", [](Console& c) { c.WriteText(std::string(100, 'x')); }, 2, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    MarkRows(rig.console);
    rig.console.MoveCursor(24, 1, Site::kHeader);
    // Marking the rows has already caused updates, so only the growth from here on is counted.
    std::size_t before = rig.display.updates.size();
    c.action(rig.console);
    ASSERT_EQ(rig.display.updates.size(), before + 1);
    const ScreenChange& change = rig.display.updates.back().change;
    EXPECT_EQ(change.scrolled, c.scrolled);
    const Grid& grid = rig.console.Cells();
    for (std::size_t i = 0; i < change.written.size(); ++i) {
      bool sent = i >= grid.Index(c.first_row_sent, 1) && i < grid.Index(25, 1);
      ASSERT_EQ(change.written[i], sent) << i;
    }
    // The scroll count and the flagged cells must together be enough for the display to reach the
    // same picture as the console's grid.
    EXPECT_EQ(rig.display.Shown().cells, grid.cells);
  }
}

TEST(ConsoleTest, ReleaseShowsTheCursorAndReclaimKeepsIt) {
  Rig rig;
  rig.console.MoveCursor(3, 1, Site::kHeader);
  rig.console.ReleaseScreen();
  EXPECT_TRUE(rig.display.cursor_shown);
  EXPECT_EQ(rig.display.shown_cursor, std::make_pair(3, 1));
  rig.console.ReclaimScreen();
  EXPECT_FALSE(rig.display.cursor_shown);
  // The text must start at 3,1, the position held before the release.
  rig.console.WriteText("next");
  EXPECT_EQ(RowText(rig.console.Cells(), 3).substr(0, 4), "next");
}

TEST(ConsoleTest, HandBackShowsTheCursorAndLeavesTheCells) {
  Rig rig;
  rig.console.WriteText("kept");
  std::size_t updates = rig.display.updates.size();
  rig.console.HandBack();
  EXPECT_TRUE(rig.display.cursor_shown);
  // Four bytes from 1,1 leave the cursor at column 5.
  EXPECT_EQ(rig.display.shown_cursor, std::make_pair(1, 5));
  EXPECT_EQ(rig.display.updates.size(), updates);
}

}  // namespace
