#include "e2e/node_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "run/driver.h"

namespace fs = std::filesystem;

namespace {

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
  std::ifstream in(Host(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Files NodeTest::Snapshot(std::string_view relative) const {
  Files files;
  fs::path top = Host(relative);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), top).string()] =
          Read(fs::relative(entry.path(), node_).string());
    }
  }
  return files;
}

TerminalCommand NodeTest::BrimsweepCommand(std::vector<std::string> environment) const {
  bool own_interpreter = std::any_of(environment.begin(), environment.end(), [](const auto& entry) {
    return entry.starts_with("COMSPEC=");
  });
  environment.insert(environment.end(), {"TERM=tmux-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                         "DOS_DRIVE_C=" + node_.string()});
  if (!own_interpreter) {
    environment.emplace_back("COMSPEC=" BRIMCMD_PATH);
  }
  return {{BRIMSWEEP_PATH}, environment, node_.string()};
}

TerminalRun NodeTest::RunBrimsweep(std::vector<std::string> environment) const {
  return RunInTerminal(BrimsweepCommand(std::move(environment)));
}

DetachedRun NodeTest::RunBrimsweepDetached(std::vector<std::string> environment) const {
  return RunDetached(BrimsweepCommand(std::move(environment)));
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
      ASSERT_EQ(cell.fg, fg) << row << "," << column;
      ASSERT_EQ(cell.bg, bg) << row << "," << column;
      ASSERT_FALSE(cell.blink) << row << "," << column;
    }
  }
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
