#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run/driver.h"
#include "tests/tmux_screen.h"

namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 4;
constexpr int kLightGrey = 7;
constexpr int kBrightWhite = 15;

// A node whose commands print nothing and whose areas list holds none.
class SpineTest : public testing::Test {
 protected:
  SpineTest()
      : node_(std::filesystem::temp_directory_path() / ("brim-spine-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(node_);
  }
  ~SpineTest() override { std::filesystem::remove_all(node_); }

  void WriteNode() {
    Write("BSWP.CFG", "C:\\\r\nREM quiet\r\nREM plain\r\nREM clean\r\n");
    Write("AREAS.BBS", "A node with no areas\r\n");
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(node_ / name, std::ios::binary) << text;
  }

  TerminalRun RunBrimsweep(std::vector<std::string> environment) {
    environment.insert(environment.end(),
                       {"TERM=tmux-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                        std::string("COMSPEC=") + BRIMCMD_PATH, "DOS_DRIVE_C=" + node_.string()});
    return RunInTerminal({{BRIMSWEEP_PATH}, environment, node_.string()});
  }

  std::filesystem::path node_;
};

void ExpectAPlainEnd(const TerminalRun& run) {
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
}

void ExpectTheHeader(const Screen& screen) {
  std::string attribution(kAttribution);
  EXPECT_EQ(screen.Text(1, 1, 39), "Brimsweep version 1.05" + std::string(17, ' '));
  EXPECT_EQ(screen.Text(1, 40, static_cast<int>(attribution.size())), attribution);
  EXPECT_EQ(screen.Row(2), std::string(80, ' '));
}

void ExpectTheRunsLines(const TerminalRun& run) {
  ExpectAPlainEnd(run);
  const Screen& screen = run.screen;
  ExpectTheHeader(screen);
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

TEST_F(SpineTest, DrawsTheHeaderAndClosingLinesInBrightWhiteOnBlue) {
  WriteNode();
  TerminalRun run = RunBrimsweep({});
  ExpectTheRunsLines(run);
  // The whole screen was cleared in the run's colours, blanks included.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = run.screen.At(row, column);
      ASSERT_EQ(cell.fg, kBrightWhite) << row << "," << column;
      ASSERT_EQ(cell.bg, kBlue) << row << "," << column;
      ASSERT_FALSE(cell.blink) << row << "," << column;
    }
  }
}

TEST_F(SpineTest, WithoutColourShowsNoColourAtAll) {
  WriteNode();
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

TEST_F(SpineTest, AFatalReportStandsBelowTheHeaderInLightGrey) {
  TerminalRun run = RunBrimsweep({});  // no BSWP.CFG
  ExpectAPlainEnd(run);
  const Screen& screen = run.screen;
  ExpectTheHeader(screen);
  EXPECT_EQ(screen.Row(3), std::string(80, ' '));
  std::string report = "Error 53  at pgm-ctr: 200 ";
  EXPECT_EQ(screen.Row(4), report + std::string(80 - report.size(), ' '));
  for (int column = 1; column <= 80; ++column) {
    const ScreenCell& cell = screen.At(4, column);
    bool in_report = column <= static_cast<int>(report.size());
    EXPECT_EQ(cell.fg, in_report ? kLightGrey : kBrightWhite) << column;
    EXPECT_EQ(cell.bg, in_report ? kBlack : kBlue) << column;
  }
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ(screen.cursor_row, 4);
  EXPECT_EQ(screen.cursor_column, static_cast<int>(report.size()) + 1);
}

}  // namespace
