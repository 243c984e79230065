#include <gtest/gtest.h>

#include <string>

#include "tests/node_fixture.h"

namespace {

constexpr int kBlue = 4;
constexpr int kBrightWhite = 15;

// A node with quiet preparatory commands and only the two areas that are
// never cleaned, so that the run shows its header and closing lines alone.
class SpineTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    Write("bswp.cfg", "C:\\\r\nREM\r\nREM\r\nREM\r\n");
    Write("areas.bbs", "C:\\NETMAIL NETMAIL\r\nC:\\BAD BAD\r\n");
  }

  static void ExpectTheRunsLines(const TerminalRun& run) {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, "");
    const Screen& screen = run.screen;
    ExpectHeader(screen);
    EXPECT_EQ(screen.Row(3), std::string(80, ' '));
    EXPECT_EQ(screen.Row(4), "All done.  Thanks for using Brimsweep." + std::string(42, ' '));
    for (int row = 5; row <= 25; ++row) {
      EXPECT_EQ(screen.Row(row), std::string(80, ' ')) << row;
    }
    // Handed back where the console's cursor stood after the closing line.
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(screen.cursor_row, 5);
    EXPECT_EQ(screen.cursor_column, 1);
  }
};

TEST_F(SpineTest, DrawsTheHeaderAndClosingLinesInBrightWhiteOnBlue) {
  TerminalRun run = RunBrimsweep();
  ExpectTheRunsLines(run);
  // The whole screen was cleared in the run's colours, blanks included.
  ExpectEveryCellIn(run.screen, kBrightWhite, kBlue);
}

TEST_F(SpineTest, WithoutColourShowsNoColourAtAll) {
  TerminalRun run = RunBrimsweep({"NO_COLOR=1"});
  ExpectTheRunsLines(run);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = run.screen.At(row, column);
      ASSERT_FALSE(cell.coloured()) << row << "," << column;
      // Bright white reads as bold on a monochrome screen.
      ASSERT_TRUE(cell.bold) << row << "," << column;
    }
  }
}

}  // namespace
