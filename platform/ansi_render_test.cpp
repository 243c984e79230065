#include "platform/ansi_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::string_view kBegin = "\x1b[?2026h";
constexpr std::string_view kEnd = "\x1b[0m\x1b[?2026l";

// The update of one cell at row 1, column 1.
std::string RenderOne(Cell cell, RenderStyle style) {
  Grid grid;
  grid.At(1, 1) = cell;
  std::vector<bool> written(grid.cells.size(), false);
  written[0] = true;
  return RenderUpdate(grid, written, style);
}

std::string Wrapped(std::string_view body) {
  return std::string(kBegin) + "\x1b[1;1H" + std::string(body) + std::string(kEnd);
}

TEST(AnsiRenderTest, ColourAttributes) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},   {0x1F, "\x1b[0;97;44m"},   {0x0F, "\x1b[0;97;40m"},
      {0x9F, "\x1b[0;97;44;5m"}, {0x4E, "\x1b[0;93;41m"},   {0x30, "\x1b[0;30;46m"},
      {0x25, "\x1b[0;35;42m"},   {0x76, "\x1b[0;33;47m"},   {0x6C, "\x1b[0;91;43m"},
      {0x58, "\x1b[0;90;45m"},   {0x80, "\x1b[0;30;40;5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.attr});
    EXPECT_EQ(RenderOne({'A', c.attr}, {true, true}), Wrapped(std::string(c.sgr) + "A"));
  }
}

TEST(AnsiRenderTest, MonochromeAttributesCarryNoColour) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0m"},     {0x0F, "\x1b[0;1m"},   {0x1F, "\x1b[0;1m"},   {0x70, "\x1b[0;7m"},
      {0x78, "\x1b[0;1;7m"}, {0x01, "\x1b[0;4m"},   {0x09, "\x1b[0;1;4m"}, {0x11, "\x1b[0m"},
      {0x87, "\x1b[0;5m"},   {0xF0, "\x1b[0;5;7m"}, {0x71, "\x1b[0m"},     {0x8F, "\x1b[0;1;5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.attr});
    EXPECT_EQ(RenderOne({'A', c.attr}, {false, true}), Wrapped(std::string(c.sgr) + "A"));
  }
}

TEST(AnsiRenderTest, Glyphs) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
    const char* plain;
  } cases[] = {
      {0, " ", " "},         {1, "\u263A", "?"},    {8, "\u25D8", "?"},    {13, "\u266A", "?"},
      {27, "\u2190", "?"},   {31, "\u25BC", "?"},   {' ', " ", " "},       {'A', "A", "A"},
      {'~', "~", "~"},       {127, "\u2302", "?"},  {0x80, "\u00C7", "?"}, {0xB3, "\u2502", "?"},
      {0xC4, "\u2500", "?"}, {0xDB, "\u2588", "?"}, {0xE1, "\u00DF", "?"}, {0xFE, "\u25A0", "?"},
      {0xFF, "\u00A0", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.byte});
    std::string sgr = "\x1b[0;37;40m";
    EXPECT_EQ(RenderOne({c.byte, 0x07}, {true, true}), Wrapped(sgr + c.utf8));
    EXPECT_EQ(RenderOne({c.byte, 0x07}, {true, false}), Wrapped(sgr + c.plain));
  }
}

// Cells at the given places, all in one attribute unless given.
struct Placed {
  int row;
  int column;
  std::uint8_t attr = 0x07;
};

std::string RenderCells(int width, const std::vector<Placed>& cells, RenderStyle style) {
  Grid grid(width);
  std::vector<bool> written(grid.cells.size(), false);
  for (const Placed& p : cells) {
    grid.At(p.row, p.column) = Cell{'x', p.attr};
    written[grid.Index(p.row, p.column)] = true;
  }
  return RenderUpdate(grid, written, style);
}

TEST(AnsiRenderTest, PlacesTheCursorOnlyWhereCellsAreNotContiguous) {
  struct Case {
    const char* name;
    int width;
    std::vector<Placed> cells;
    const char* body;
  } cases[] = {
      {"a run on one row", 80, {{3, 5}, {3, 6}, {3, 7}}, "\x1b[3;5H\x1b[0;37;40mxxx"},
      {"a gap", 80, {{3, 5}, {3, 7}}, "\x1b[3;5H\x1b[0;37;40mx\x1b[3;7Hx"},
      {"across the row end", 80, {{3, 80}, {4, 1}}, "\x1b[3;80H\x1b[0;37;40mx\x1b[4;1Hx"},
      {"across a narrow row end", 40, {{3, 40}, {4, 1}}, "\x1b[3;40H\x1b[0;37;40mx\x1b[4;1Hx"},
      {"row 25", 80, {{25, 79}, {25, 80}}, "\x1b[25;79H\x1b[0;37;40mxx"},
      {"attribute changes",
       80,
       {{1, 1, 0x1F}, {1, 2, 0x1F}, {1, 3, 0x07}},
       "\x1b[1;1H\x1b[0;97;44mxx\x1b[0;37;40mx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderCells(c.width, c.cells, {true, true}),
              std::string(kBegin) + c.body + std::string(kEnd));
  }
}

TEST(AnsiRenderTest, MonochromeSendsNoSequenceWhenTheLookStaysTheSame) {
  EXPECT_EQ(RenderCells(80, {{1, 1, 0x1F}, {1, 2, 0x0F}, {1, 3, 0x07}}, {false, true}),
            std::string(kBegin) + "\x1b[1;1H\x1b[0;1mxx\x1b[0mx" + std::string(kEnd));
}

TEST(AnsiRenderTest, NothingWrittenSendsNothing) {
  Grid grid;
  EXPECT_EQ(RenderUpdate(grid, std::vector<bool>(grid.cells.size(), false), {true, true}), "");
}

// Erased cells would lose their colour in some terminals: blanks go as characters.
TEST(AnsiRenderTest, AWholeScreenIsSentAsCharacters) {
  Grid grid;
  for (Cell& cell : grid.cells) {
    cell = Cell{' ', 0x1F};
  }
  std::string out = RenderUpdate(grid, std::vector<bool>(grid.cells.size(), true), {true, true});
  std::string expected(kBegin);
  for (int row = 1; row <= Grid::kRows; ++row) {
    expected += "\x1b[" + std::to_string(row) + ";1H";
    if (row == 1) {
      expected += "\x1b[0;97;44m";
    }
    expected += std::string(80, ' ');
  }
  expected += kEnd;
  EXPECT_EQ(out, expected);
}

// A terminal smaller than the grid: what lies beyond it is not sent, and the
// cell after its last column is placed afresh instead of wrapping.
TEST(AnsiRenderTest, CellsBeyondASmallerTerminalAreCut) {
  Grid grid;
  std::vector<bool> written(grid.cells.size(), false);
  for (int column = 58; column <= 62; ++column) {
    grid.At(3, column) = Cell{static_cast<std::uint8_t>('a' + column - 58), 0x07};
    written[grid.Index(3, column)] = true;
  }
  grid.At(4, 1) = Cell{'z', 0x07};
  written[grid.Index(4, 1)] = true;
  grid.At(21, 1) = Cell{'q', 0x07};
  written[grid.Index(21, 1)] = true;
  RenderStyle small{true, true, 60, 20};
  EXPECT_EQ(RenderUpdate(grid, written, small),
            std::string(kBegin) + "\x1b[3;58H\x1b[0;37;40mabc\x1b[4;1Hz" + std::string(kEnd));
  // Nothing within it: nothing sent.
  std::vector<bool> outside(grid.cells.size(), false);
  outside[grid.Index(22, 5)] = true;
  outside[grid.Index(2, 70)] = true;
  EXPECT_EQ(RenderUpdate(grid, outside, small), "");
}

TEST(AnsiRenderTest, AWholeRedrawClearsTheTerminalThenSendsEveryCellThatFits) {
  Grid grid(40);
  for (Cell& cell : grid.cells) {
    cell = Cell{'.', 0x1F};
  }
  std::string expected = std::string(kBegin) + "\x1b[0m\x1b[2J";
  for (int row = 1; row <= 2; ++row) {
    expected += "\x1b[" + std::to_string(row) + ";1H";
    if (row == 1) {
      expected += "\x1b[0;97;44m";
    }
    expected += std::string(30, '.');
  }
  expected += kEnd;
  EXPECT_EQ(RenderWhole(grid, {true, true, 30, 2}), expected);
  // A terminal larger than the grid gets the whole grid, the rest cleared.
  std::string whole = RenderWhole(grid, {true, true, 132, 50});
  EXPECT_TRUE(whole.starts_with(std::string(kBegin) + "\x1b[0m\x1b[2J\x1b[1;1H")) << whole;
  EXPECT_NE(whole.find("\x1b[25;1H" + std::string(40, '.') + std::string(kEnd)), std::string::npos);
}

TEST(LocaleIsUtf8Test, FirstNonEmptyDecides) {
  struct Case {
    std::string_view lc_all;
    std::string_view lc_ctype;
    std::string_view lang;
    bool utf8;
  } cases[] = {
      {"", "", "C.UTF-8", true},
      {"", "", "en_US.utf8", true},
      {"", "", "de_DE.UTF-8@euro", true},
      {"C", "", "en_US.UTF-8", false},
      {"", "POSIX", "en_US.UTF-8", false},
      {"", "en_GB.UTF-8", "C", true},
      {"en_US.Utf-8", "C", "C", true},
      {"", "", "en_US.ISO-8859-1", false},
      {"", "", "", false},
      {"", "", "utf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lc_all << "|" << c.lc_ctype << "|" << c.lang);
    EXPECT_EQ(LocaleIsUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

}  // namespace
