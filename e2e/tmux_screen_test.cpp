/*
 * Checks ParseCapture on hand-written escape sequences, which needs no tmux, and RunInTerminal on
 * a real tmux server that its own command brings down.
 */
#include "e2e/tmux_screen.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(ParseCaptureTest, AttributesCarryAcrossLinesUntilReset) {
  // Row 1 gets only two characters, so its last two cells stay blank. 97 is read as colour 15 and
  // 44 as 4, and both still hold on row 2 until the reset.
  Screen screen = ParseCapture("\x1b[97m\x1b[44mab\ncd\x1b[0m e\n\x1b[1;5;7;4mf\x1b[22;25mg", 4, 3);
  EXPECT_EQ(screen.Row(1), "ab  ");
  EXPECT_EQ(screen.Row(2), "cd e");
  EXPECT_EQ(screen.At(2, 2).fg, 15);
  EXPECT_EQ(screen.At(2, 2).bg, 4);
  EXPECT_FALSE(screen.At(2, 3).Coloured());
  const ScreenCell& f = screen.At(3, 1);
  EXPECT_TRUE(f.bold && f.blink && f.reverse && f.underline);
  const ScreenCell& g = screen.At(3, 2);
  EXPECT_TRUE(!g.bold && !g.blink && g.reverse && g.underline);
}

TEST(ParseCaptureTest, ColoursAndCharacters) {
  // The three bytes of the first character fill one cell, and one sequence sets both 256-colour
  // values.
  Screen screen = ParseCapture("\x1b[31;42m\xe2\x98\xba\x1b[38;5;200;48;5;17mx\x1b[39;49my", 3, 1);
  EXPECT_EQ(screen.At(1, 1).text, "\u263A");
  EXPECT_EQ(screen.At(1, 1).fg, 1);
  EXPECT_EQ(screen.At(1, 1).bg, 2);
  EXPECT_EQ(screen.At(1, 2).fg, 200);
  EXPECT_EQ(screen.At(1, 2).bg, 17);
  EXPECT_FALSE(screen.At(1, 3).Coloured());
}

TEST(RunInTerminalTest, AServerThatIsGoneEndsTheRunAtOnceSayingSo) {
  // The command kills the shell that holds its pane: the session ends, and
  // with it the server, while the run still waits for the command's end.
  TerminalCommand command{{"/bin/sh", "-c", "kill -KILL $PPID"}, {}, ""};
  try {
    RunInTerminal(command);
    ADD_FAILURE() << "the run went on without its tmux server";
  } catch (const std::runtime_error& error) {
    std::string what = error.what();
    // The command named is the poll for the pane title, where RunInTerminal notices the loss.
    EXPECT_TRUE(what.starts_with("tmux display -p -t run")) << what;
    EXPECT_NE(what.find(": the test's tmux server is gone ("), std::string::npos) << what;
  }
}

}  // namespace
