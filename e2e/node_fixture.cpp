/*
 * Builds a small node on disk, runs brimsweep in it and checks the resulting screen. Paths given
 * by tests are resolved against the node's root through Host, for writing, reading and snapshots
 * alike. Both ways of running brimsweep take their command from BrimsweepCommand, so a run with a
 * terminal and one without differ in nothing else that is set here. The Expect helpers compare a
 * captured screen, with rows and columns counted from 1, cell by cell or as rows padded to 80
 * columns.
 */
#include "e2e/node_fixture.h"

#include <algorithm>
#include <fstream>

#include "run/clean_pass.h"
#include "run/driver.h"

namespace fs = std::filesystem;

namespace {

// Colour numbers in the terminal's ANSI order, where blue is 4; in the DOS order it would be 1.
constexpr int kBlack = 0;
constexpr int kBlue = 4;
constexpr int kLightGrey = 7;
constexpr int kBrightWhite = 15;

}  // namespace

fs::path NodeTest::Host(std::string_view relative) const {
  return node_ / relative;
}

void NodeTest::Write(std::string_view relative, const std::string& bytes) const {
  fs::create_directories(Host(relative).parent_path());
  std::ofstream(Host(relative), std::ios::binary) << bytes;
}

std::string NodeTest::Read(std::string_view relative) const {
  return ReadHostFile(Host(relative));
}

Files NodeTest::Snapshot(std::string_view relative) const {
  return SnapshotHostTree(Host(relative));
}

TerminalCommand NodeTest::BrimsweepCommand(std::vector<std::string> environment) const {
  const std::vector<std::string> defaults = {"TERM=tmux-256color", "LANG=C.UTF-8",
                                             "PATH=/usr/bin:/bin", "DOS_DRIVE_C=" + node_.string(),
                                             std::string("COMSPEC=") + BRIMCMD_PATH};
  std::vector<std::string> given = environment;
  for (const std::string& entry : defaults) {
    // The name keeps its '=', so that a caller's TERMINFO=... does not pass for TERM=.
    std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(given.begin(), given.end(),
                     [&](const std::string& own) { return own.starts_with(name); })) {
      environment.push_back(entry);
    }
  }
  return {{BRIMSWEEP_PATH}, environment, node_.string()};
}

TerminalRun NodeTest::RunBrimsweep(std::vector<std::string> environment) const {
  return RunInTerminal(BrimsweepCommand(std::move(environment)));
}

DetachedRun NodeTest::RunBrimsweepDetached(std::vector<std::string> environment) const {
  return RunDetached(BrimsweepCommand(std::move(environment)));
}

// AddressSanitizer stops a program at its start when another library is loaded ahead of its
// runtime; verify_asan_link_order=0 turns that check off.
std::vector<std::string> NodeTest::HoldAreaListUntil(std::string_view release) const {
  // The shim stands before the sanitizer runtime.
  return {std::string("LD_PRELOAD=") + FAULT_SHIM_PATH, "ASAN_OPTIONS=verify_asan_link_order=0",
          "BRIM_FAULT_STALL_PATH=" + Host("AREAS.BBS").string(),
          "BRIM_FAULT_STALL_UNTIL=" + Host(release).string()};
}

void NodeTest::ExpectHeader(const Screen& screen) {
  std::string attribution(kAttribution);
  EXPECT_EQ(screen.Text(1, 1, 39), std::string(kTitle) + std::string(39 - kTitle.size(), ' '));
  EXPECT_EQ(screen.Text(1, 40, static_cast<int>(attribution.size())), attribution);
  EXPECT_EQ(screen.Row(2), std::string(80, ' '));
}

void NodeTest::ExpectEveryCellIn(const Screen& screen, int fg, int bg) {
  for (int row = 1; row <= screen.height; ++row) {
    for (int column = 1; column <= screen.width; ++column) {
      const ScreenCell& cell = screen.At(row, column);
      // ASSERT leaves this helper at the first wrong cell, so a wrongly coloured screen gives one
      // failure instead of up to 2000.
      ASSERT_EQ(cell.fg, fg) << row << "," << column;
      ASSERT_EQ(cell.bg, bg) << row << "," << column;
      ASSERT_FALSE(cell.blink) << row << "," << column;
    }
  }
}

void NodeTest::ExpectScrolledSweepEnd(const Screen& screen,
                                      const std::vector<std::string>& cleaned) {
  auto line = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };
  // Fewer than 21 areas would put the index below outside the list. With 30, row 1 shows
  // cleaned[9] and row 21 the last, cleaned[29].
  ASSERT_GE(cleaned.size(), 21U);
  for (int row = 1; row <= 21; ++row) {
    EXPECT_EQ(screen.Row(row),
              line(std::string(kMessageLineLeadIn) + cleaned[cleaned.size() - 22 + row]))
        << row;
  }
  EXPECT_EQ(screen.Row(22), line(""));
  EXPECT_EQ(screen.Row(23), line(std::string(kClosingLine)));
  EXPECT_EQ(screen.Row(24), line(""));
  EXPECT_EQ(screen.Row(25), line(""));
  EXPECT_EQ(screen.cursor_row, 24);
  EXPECT_EQ(screen.cursor_column, 1);
  ExpectEveryCellIn(screen, kBrightWhite, kBlue);
}

void NodeTest::ExpectFatalReport(const Screen& screen, int row, const std::string& report) {
  EXPECT_EQ(screen.Row(row), report + std::string(80 - report.size(), ' '));
  for (int column = 1; column <= 80; ++column) {
    const ScreenCell& cell = screen.At(row, column);
    bool in_report = column <= static_cast<int>(report.size());
    EXPECT_EQ(cell.fg, in_report ? kLightGrey : kBrightWhite) << column;
    EXPECT_EQ(cell.bg, in_report ? kBlack : kBlue) << column;
  }
}
