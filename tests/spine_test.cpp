#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run/driver.h"
#include "tests/tmux_screen.h"

namespace {

constexpr int kBlue = 4;
constexpr int kBrightWhite = 15;

// A node with quiet preparatory commands and only the two areas that are
// never cleaned, so that the run shows its header and closing lines alone.
TerminalRun RunBrimsweep(std::vector<std::string> environment) {
  namespace fs = std::filesystem;
  fs::path node =
      fs::temp_directory_path() /
      ("spine_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::create_directories(node);
  std::ofstream(node / "bswp.cfg") << "C:\\\r\nREM\r\nREM\r\nREM\r\n";
  std::ofstream(node / "areas.bbs") << "C:\\NETMAIL NETMAIL\r\nC:\\BAD BAD\r\n";
  environment.insert(environment.end(), {"TERM=tmux-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                         "COMSPEC=" BRIMCMD_PATH, "DOS_DRIVE_C=" + node.string()});
  TerminalRun run = RunInTerminal({{BRIMSWEEP_PATH}, environment, node.string()});
  fs::remove_all(node);
  return run;
}

void ExpectTheRunsLines(const TerminalRun& run) {
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  const Screen& screen = run.screen;
  std::string attribution(kAttribution);
  EXPECT_EQ(screen.Text(1, 1, 39), "Brimsweep version 1.05" + std::string(17, ' '));
  EXPECT_EQ(screen.Text(1, 40, static_cast<int>(attribution.size())), attribution);
  EXPECT_EQ(screen.Row(2), std::string(80, ' '));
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

TEST(SpineTest, DrawsTheHeaderAndClosingLinesInBrightWhiteOnBlue) {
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

TEST(SpineTest, WithoutColourShowsNoColourAtAll) {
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
