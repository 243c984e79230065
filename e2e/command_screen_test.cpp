#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

// The interpreter logs the cursor flag of its tmux pane, found through the
// TMUX entry of an ancestor (the harness runs the program with a clean
// environment). For the second preparatory command it leaves a sampler
// behind that logs the flag again once the run has taken the screen back:
// the run is then held in the first read of AREAS.BBS (the fault shim) until
// the sampler lets it go on.
constexpr const char* kInterpreter = R"sh(#!/bin/sh
pid=$$
while [ "$pid" -gt 1 ] && [ -z "$socket" ]; do
  socket=$(tr '\0' '\n' < /proc/$pid/environ | sed -n 's/^TMUX=\([^,]*\),.*/\1/p')
  pid=$(sed -n 's/^PPid:[[:space:]]*//p' /proc/$pid/status)
done
flag() { tmux -S "$socket" display -p '#{cursor_flag}'; }
echo "during $2 $(flag)" >> cursor.log
if [ "$2" = "LOUD" ]; then
  ( sleep 1; echo "after $(flag)" >> cursor.log; : > go ) >/dev/null 2>&1 &
fi
exit 3
)sh";

class CommandScreenTest : public NodeTest {};

TEST_F(CommandScreenTest, TheCursorShowsWhileTheInterpreterRunsAndHidesAfter) {
  Write("BSWP.CFG", "C:\\\r\nQUIET\r\nLOUD\r\nPURGE\r\n");
  Write("AREAS.BBS", "My node\r\n");
  Write("interp.sh", kInterpreter);
  fs::permissions(Host("interp.sh"), fs::perms::owner_all);

  std::vector<std::string> environment = HoldAreaListUntil("go");
  environment.push_back("COMSPEC=" + Host("interp.sh").string());
  TerminalRun run = RunBrimsweep(environment);

  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Read("cursor.log"), "during QUIET >nul 1\nduring LOUD 1\nafter 0\n");
}

}  // namespace
