#include "platform/ansi_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/fake_display.h"
#include "services/console.h"
#include "services/errors.h"

namespace {

constexpr std::string_view kBegin = "\x1b[?2026h";
constexpr std::string_view kEnd = "\x1b[?2026l";

// An update of a terminal whose state is not known.
std::string RenderFresh(const Grid& grid, const std::vector<bool>& written, RenderStyle style) {
  TerminalState state;
  return RenderUpdate(grid, {0, written}, style, state);
}

// The update of one cell at row 1, column 1.
std::string RenderOne(Cell cell, RenderStyle style) {
  Grid grid;
  grid.At(1, 1) = cell;
  std::vector<bool> written(grid.cells.size(), false);
  written[0] = true;
  return RenderFresh(grid, written, style);
}

std::string Wrapped(std::string_view body) {
  return "\x1b[H" + std::string(body);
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
  return RenderFresh(grid, written, style);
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
      {"row 25", 80, {{25, 79}, {25, 80}}, "\x1b[25;79H\x1b[0;37;40mxx"},
      {"attribute changes",
       80,
       {{1, 1, 0x1F}, {1, 2, 0x1F}, {1, 3, 0x07}},
       "\x1b[H\x1b[0;97;44mxx\x1b[0;37;40mx"},
      // Cells on more than one row go in synchronized output.
      {"across the row end",
       80,
       {{3, 80}, {4, 1}},
       "\x1b[?2026h\x1b[3;80H\x1b[0;37;40mx\x1b[4Hx\x1b[?2026l"},
      {"across a narrow row end",
       40,
       {{3, 40}, {4, 1}},
       "\x1b[?2026h\x1b[3;40H\x1b[0;37;40mx\x1b[4Hx\x1b[?2026l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderCells(c.width, c.cells, {true, true}), c.body);
  }
}

TEST(AnsiRenderTest, MonochromeSendsNoSequenceWhenTheLookStaysTheSame) {
  EXPECT_EQ(RenderCells(80, {{1, 1, 0x1F}, {1, 2, 0x0F}, {1, 3, 0x07}}, {false, true}),
            "\x1b[H\x1b[0;1mxx\x1b[0mx");
}

TEST(AnsiRenderTest, NothingWrittenSendsNothing) {
  Grid grid;
  TerminalState state{3, 4, "\x1b[0m"};
  EXPECT_EQ(
      RenderUpdate(grid, {0, std::vector<bool>(grid.cells.size(), false)}, {true, true}, state),
      "");
  EXPECT_EQ(state.row, 3);
}

// What the last update left the terminal in is not sent again: the next cell
// follows on without a move or an attribute of its own, unless the cell
// before it stood in the last column.
TEST(AnsiRenderTest, AnUpdateGoesOnFromWhereTheLastLeftTheTerminal) {
  struct Case {
    const char* name;
    int first_column;
    int next_column;
    const char* second;
  } cases[] = {
      {"following on", 5, 6, "y"},
      {"further along", 5, 9, "\x1b[24;9Hy"},
      {"after the last column", 80, 1, "\x1b[24Hy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid grid;
    std::vector<bool> written(grid.cells.size(), false);
    grid.At(24, c.first_column) = Cell{'x', 0x1F};
    written[grid.Index(24, c.first_column)] = true;
    TerminalState state;
    RenderUpdate(grid, {0, written}, {true, true}, state);
    std::fill(written.begin(), written.end(), false);
    grid.At(24, c.next_column) = Cell{'y', 0x1F};
    written[grid.Index(24, c.next_column)] = true;
    EXPECT_EQ(RenderUpdate(grid, {0, written}, {true, true}, state), c.second);
  }
}

// A grid whose row `r` holds the letter 'a' + r - 1 in column 1 and blanks,
// all in 0x1F, with the flags of row 24 set, as the console leaves them after
// a scroll.
struct Scrolled {
  Grid grid;
  std::vector<bool> written;
  Scrolled() : written(grid.cells.size(), false) {
    for (int row = 1; row <= Grid::kRows; ++row) {
      for (int column = 1; column <= grid.width; ++column) {
        grid.At(row, column) = Cell{
            column == 1 ? static_cast<std::uint8_t>('a' + row - 1) : static_cast<std::uint8_t>(' '),
            0x1F};
      }
    }
    std::fill(written.begin() + static_cast<std::ptrdiff_t>(grid.Index(24, 1)),
              written.begin() + static_cast<std::ptrdiff_t>(grid.Index(25, 1)), true);
  }
  // The bytes of rows `first` to `last` drawn from column 1 in 0x1F.
  static std::string Rows(int first, int last, int columns = 80) {
    std::string out;
    for (int row = first; row <= last; ++row) {
      out += "\x1b[" + (row == 1 ? std::string() : std::to_string(row)) + "H";
      if (row == first) {
        out += "\x1b[0;97;44m";
      }
      out += static_cast<char>('a' + row - 1) +
             std::string(static_cast<std::size_t>(columns - 1), ' ');
    }
    return out;
  }
};

// The terminal moves its own rows through a scroll region of the text window
// and a line feed per row; only the rows that come in are drawn.
TEST(AnsiRenderTest, AScrollMovesTheTerminalsRowsAndDrawsOnlyTheNewOnes) {
  Scrolled scrolled;
  TerminalState state;
  EXPECT_EQ(RenderUpdate(scrolled.grid, {1, scrolled.written}, {true, true, 80, 25}, state),
            "\x1b[1;24r\x1b[24H\n\x1b[r" + Scrolled::Rows(24, 24));
  // A terminal taller than the screen scrolls the same rows.
  state = TerminalState{};
  EXPECT_EQ(RenderUpdate(scrolled.grid, {2, scrolled.written}, {true, true, 132, 50}, state),
            std::string(kBegin) + "\x1b[1;24r\x1b[24H\n\n\x1b[r" + Scrolled::Rows(23, 24) +
                std::string(kEnd));
}

// A terminal shorter than the text window scrolls all of its rows, and the
// row that comes in at its foot is one the grid had below them; a scroll of
// the whole window or more draws every row it shows.
TEST(AnsiRenderTest, AScrollOnAShortTerminalDrawsTheRowsThatCameInFromTheGrid) {
  Scrolled scrolled;
  TerminalState state;
  EXPECT_EQ(RenderUpdate(scrolled.grid, {1, scrolled.written}, {true, true, 20, 3}, state),
            "\x1b[1;3r\x1b[3H\n\x1b[r" + Scrolled::Rows(3, 3, 20));
  state = TerminalState{};
  EXPECT_EQ(RenderUpdate(scrolled.grid, {3, scrolled.written}, {true, true, 20, 3}, state),
            std::string(kBegin) + Scrolled::Rows(1, 3, 20) + std::string(kEnd));
  state = TerminalState{};
  std::string all =
      RenderUpdate(scrolled.grid, {30, scrolled.written}, {true, true, 80, 25}, state);
  EXPECT_EQ(all.find("\x1b[1;"), std::string::npos);
  EXPECT_EQ(all, std::string(kBegin) + Scrolled::Rows(1, 24) + std::string(kEnd));
}

TEST(AnsiRenderTest, AHandOverResetsTheAttributesAndPlacesTheCursorOnlyWhereItIsNot) {
  TerminalState state{24, 1, "\x1b[0;97;44m"};
  EXPECT_EQ(RenderHandOver(24, 1, state), "\x1b[0m\x1b[?25h");
  EXPECT_EQ(state.sgr, "");
  state = TerminalState{};
  EXPECT_EQ(RenderHandOver(5, 7, state), "\x1b[0m\x1b[5;7H\x1b[?25h");
  EXPECT_EQ(state.row, 5);
  EXPECT_EQ(state.column, 7);
}

// Erased cells would lose their colour in some terminals: blanks go as characters.
TEST(AnsiRenderTest, AWholeScreenIsSentAsCharacters) {
  Grid grid;
  for (Cell& cell : grid.cells) {
    cell = Cell{' ', 0x1F};
  }
  std::string out = RenderFresh(grid, std::vector<bool>(grid.cells.size(), true), {true, true});
  std::string expected(kBegin);
  for (int row = 1; row <= Grid::kRows; ++row) {
    expected += "\x1b[" + (row == 1 ? std::string() : std::to_string(row)) + "H";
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
  EXPECT_EQ(RenderFresh(grid, written, small),
            std::string(kBegin) + "\x1b[3;58H\x1b[0;37;40mabc\x1b[4Hz" + std::string(kEnd));
  // Nothing within it: nothing sent.
  std::vector<bool> outside(grid.cells.size(), false);
  outside[grid.Index(22, 5)] = true;
  outside[grid.Index(2, 70)] = true;
  EXPECT_EQ(RenderFresh(grid, outside, small), "");
}

TEST(AnsiRenderTest, AWholeRedrawClearsTheTerminalThenSendsEveryCellThatFits) {
  Grid grid(40);
  for (Cell& cell : grid.cells) {
    cell = Cell{'.', 0x1F};
  }
  std::string expected = std::string(kBegin) + "\x1b[0m\x1b[2J";
  for (int row = 1; row <= 2; ++row) {
    expected += "\x1b[" + (row == 1 ? std::string() : std::to_string(row)) + "H";
    if (row == 1) {
      expected += "\x1b[0;97;44m";
    }
    expected += std::string(30, '.');
  }
  expected += kEnd;
  // What the terminal was in before does not count.
  TerminalState state{1, 1, "\x1b[0;97;44m"};
  EXPECT_EQ(RenderWhole(grid, {true, true, 30, 2}, state), expected);
  // A terminal larger than the grid gets the whole grid, the rest cleared.
  std::string whole = RenderWhole(grid, {true, true, 132, 50}, state);
  EXPECT_TRUE(whole.starts_with(std::string(kBegin) + "\x1b[0m\x1b[2J\x1b[H")) << whole;
  EXPECT_NE(whole.find("\x1b[25H" + std::string(40, '.') + std::string(kEnd)), std::string::npos);
}

// The characters an 80x25 ANSI terminal shows after `bytes`, as far as the
// renderer uses it: cursor moves, scroll regions, line feeds and characters
// of one byte; other sequences change no cell.
std::vector<std::string> Emulate(std::string_view bytes) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  int row = 1;
  int column = 1;
  int top = 1;
  int bottom = 25;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      std::size_t end = bytes.find_first_of("HrmhlJ", i);
      std::string params(bytes.substr(i + 2, end - i - 2));
      std::size_t semicolon = params.find(';');
      int first = std::atoi(params.c_str());
      int second = semicolon == std::string::npos ? 0 : std::atoi(params.c_str() + semicolon + 1);
      if (bytes[end] == 'H') {
        row = std::max(first, 1);
        column = std::max(second, 1);
      } else if (bytes[end] == 'r') {
        top = std::max(first, 1);
        bottom = second == 0 ? 25 : second;
      }
      i = end;
    } else if (bytes[i] == '\n') {
      if (row == bottom) {
        rows.erase(rows.begin() + top - 1);
        rows.insert(rows.begin() + bottom - 1, std::string(80, ' '));
      } else {
        ++row;
      }
    } else {
      rows[row - 1][column - 1] = bytes[i];
      column = std::min(column + 1, 80);
    }
  }
  return rows;
}

// Updates folded together a few at a time, as a terminal that cannot keep up
// gets them, move its rows by all their scrolls at once, and the cells they
// wrote, above the rows that came in too, land where the scrolls took them:
// the terminal ends with the console's screen.
TEST(AnsiRenderTest, FoldedUpdatesLeaveTheConsolesScreen) {
  FakeDisplay display;
  ErrorState errors;
  Console console(display, errors);
  console.ClearScreen();
  console.MoveCursor(25, 1, Site::kHeader);
  console.WriteText("row 25 stays");
  for (int i = 0; i < 100; ++i) {
    console.MoveCursor(1 + i % 23, 40, Site::kHeader);
    console.WriteText("mark " + std::to_string(i));
    console.MoveCursor(24, 1, Site::kHeader);
    console.WriteText("line " + std::to_string(i));
    console.EndLine();
  }
  std::string bytes;
  TerminalState state;
  RenderStyle style{true, false, 80, 25};
  const auto& updates = display.updates;
  for (std::size_t first = 0, fold = 1; first < updates.size();
       first += fold, fold = fold % 7 + 1) {
    ScreenChange change = updates[first].change;
    std::size_t last = std::min(first + fold, updates.size()) - 1;
    for (std::size_t i = first + 1; i <= last; ++i) {
      FoldChange(change, updates[i].change, 80);
    }
    bytes += RenderUpdate(updates[last].grid, change, style, state);
  }
  std::vector<std::string> rows = Emulate(bytes);
  const Grid& grid = console.Cells();
  for (int row = 1; row <= Grid::kRows; ++row) {
    std::string expected;
    for (int column = 1; column <= 80; ++column) {
      expected += static_cast<char>(grid.At(row, column).ch);
    }
    EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], expected) << row;
  }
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
