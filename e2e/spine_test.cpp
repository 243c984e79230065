#include <gtest/gtest.h>

#include <string>

#include "e2e/node_fixture.h"
#include "run/driver.h"

namespace {

constexpr int kBlue = 4;
constexpr int kBrightWhite = 15;

// A node whose commands print nothing and whose areas list holds none.
class SpineTest : public NodeTest {
 protected:
  void WriteNode() const {
    Write("BSWP.CFG", "C:\\\r\nREM quiet\r\nREM plain\r\nREM clean\r\n");
    Write("AREAS.BBS", "A node with no areas\r\n");
  }

  // Standard error, which the harness sends to a file, not the terminal,
  // has what the screen told: `told`.
  static void ExpectAPlainEnd(const TerminalRun& run, const std::string& told) {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, told);
  }

  static void ExpectTheRunsLines(const TerminalRun& run) {
    ExpectAPlainEnd(
        run, "brimsweep: AREAS.BBS holds no area from the third on, so none is swept (areas: 0)\n");
    const Screen& screen = run.screen;
    ExpectHeader(screen);
    EXPECT_EQ(screen.Row(3), std::string(80, ' '));
    EXPECT_EQ(screen.Row(4),
              std::string(kClosingLine) + std::string(80 - kClosingLine.size(), ' '));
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
  WriteNode();
  TerminalRun run = RunBrimsweep();
  ExpectTheRunsLines(run);
  // The whole screen was cleared in the run's colours, blanks included.
  ExpectEveryCellIn(run.screen, kBrightWhite, kBlue);
}

TEST_F(SpineTest, WithoutColourShowsNoColourAtAll) {
  WriteNode();
  TerminalRun run = RunBrimsweep({"NO_COLOR=1"});
  ExpectTheRunsLines(run);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = run.screen.At(row, column);
      ASSERT_FALSE(cell.Coloured()) << row << "," << column;
      // Bright white reads as bold on a monochrome screen.
      ASSERT_TRUE(cell.bold) << row << "," << column;
    }
  }
}

TEST_F(SpineTest, AFatalReportStandsBelowTheHeaderInLightGrey) {
  TerminalRun run = RunBrimsweep();  // no BSWP.CFG
  ExpectAPlainEnd(run, "brimsweep: Error 53  at pgm-ctr: 200 \n");
  const Screen& screen = run.screen;
  ExpectHeader(screen);
  EXPECT_EQ(screen.Row(3), std::string(80, ' '));
  std::string report = "Error 53  at pgm-ctr: 200 ";
  ExpectFatalReport(screen, 4, report);
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ(screen.cursor_row, 4);
  EXPECT_EQ(screen.cursor_column, static_cast<int>(report.size()) + 1);
}

}  // namespace
