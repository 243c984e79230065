#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tmux_screen.h"

namespace fs = std::filesystem;

namespace {

// The interpreter logs the cursor flag of its tmux pane, found through the
// TMUX entry of an ancestor (the harness runs the program with a clean
// environment). For the second preparatory command it leaves a sampler
// behind that logs the flag again once the run has taken the screen back:
// the run then waits in the open of AREAS.BBS, a FIFO, until the sampler
// opens it too.
constexpr const char* kInterpreter = R"sh(#!/bin/sh
pid=$$
while [ "$pid" -gt 1 ] && [ -z "$socket" ]; do
  socket=$(tr '\0' '\n' < /proc/$pid/environ | sed -n 's/^TMUX=\([^,]*\),.*/\1/p')
  pid=$(sed -n 's/^PPid:[[:space:]]*//p' /proc/$pid/status)
done
flag() { tmux -S "$socket" display -p '#{cursor_flag}'; }
echo "during $2 $(flag)" >> cursor.log
if [ "$2" = "LOUD" ]; then
  ( sleep 1; echo "after $(flag)" >> cursor.log; : > AREAS.BBS ) >/dev/null 2>&1 &
fi
exit 3
)sh";

TEST(CommandScreenTest, TheCursorShowsWhileTheInterpreterRunsAndHidesAfter) {
  fs::path node = fs::temp_directory_path() / ("command_screen_" + std::to_string(::getpid()));
  fs::remove_all(node);
  fs::create_directories(node);
  std::ofstream(node / "BSWP.CFG") << "C:\\\r\nQUIET\r\nLOUD\r\nPURGE\r\n";
  ASSERT_EQ(::mkfifo((node / "AREAS.BBS").c_str(), 0600), 0);
  std::ofstream(node / "interp.sh") << kInterpreter;
  fs::permissions(node / "interp.sh", fs::perms::owner_all);

  TerminalRun run =
      RunInTerminal({{BRIMSWEEP_PATH},
                     {"TERM=tmux-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                      "COMSPEC=" + (node / "interp.sh").string(), "DOS_DRIVE_C=" + node.string()},
                     node.string()});
  std::ifstream log(node / "cursor.log");
  std::stringstream lines;
  lines << log.rdbuf();
  fs::remove_all(node);

  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(lines.str(), "during QUIET >nul 1\nduring LOUD 1\nafter 0\n");
}

}  // namespace
