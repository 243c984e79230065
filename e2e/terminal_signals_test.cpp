#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/node_fixture.h"

namespace {

// Brimsweep typed at an interactive shell, so that the shell's job control
// and the terminal's keys act on it as they would for an operator. Its run is
// held in the first read of AREAS.BBS (the fault shim) until the file "go"
// exists: by then it has the screen, with the cursor hidden, and the second
// preparatory command has left "HELD" on row 3.
class TerminalSignalsTest : public NodeTest {
 protected:
  void SetUp() override {
    Write("BSWP.CFG", "C:\\\r\necho quiet\r\necho HELD\r\nrem\r\n");
    Write("AREAS.BBS", "My node\r\n");
  }

  void StartHeld(ShellSession& shell) const {
    std::string line = "ulimit -c 0; cd '" + node_.string() + "' && env -i";
    std::vector<std::string> environment = HoldAreaListUntil("go");
    environment.insert(environment.end(),
                       {"TERM=tmux-256color", "LANG=C.UTF-8", "DOS_DRIVE_C=" + node_.string(),
                        std::string("COMSPEC=") + BRIMCMD_PATH});
    for (const std::string& entry : environment) {
      line += " '" + entry + "'";
    }
    line += " " BRIMSWEEP_PATH "; echo \"rc=$?\"";
    ASSERT_TRUE(shell.WaitFor([](const Screen& s) { return s.Row(1).starts_with("$ "); }));
    shell.Type(line);
    shell.Press("Enter");
    ASSERT_TRUE(shell.WaitFor(
        [](const Screen& s) { return s.Row(3).starts_with("HELD") && !s.cursor_visible; }));
  }

  void LetGo() const { Write("go", ""); }
};

TEST_F(TerminalSignalsTest, CtrlBackslashEndsTheRunWithTheCursorShown) {
  ShellSession shell(80, 25);
  StartHeld(shell);
  shell.Press("C-\\");
  ASSERT_TRUE(shell.WaitFor([](const Screen& s) { return s.Shows("rc=131"); }));
  EXPECT_TRUE(shell.Capture().cursor_visible);
}

TEST_F(TerminalSignalsTest, CtrlZShowsTheCursorWhileStoppedAndFgTakesTheScreenAgain) {
  ShellSession shell(80, 25);
  StartHeld(shell);
  shell.Press("C-z");
  ASSERT_TRUE(shell.WaitFor([](const Screen& s) { return s.Shows("Stopped"); }));
  EXPECT_TRUE(shell.Capture().cursor_visible);

  shell.Type("fg");
  shell.Press("Enter");
  EXPECT_TRUE(shell.WaitFor([](const Screen& s) { return !s.cursor_visible; }));
  LetGo();
  // A job continued by fg is the run alone: the shell's echo after it is gone.
  ASSERT_TRUE(shell.WaitFor([](const Screen& s) { return s.Row(5).starts_with("$ "); }));
  Screen screen = shell.Capture();
  ExpectHeader(screen);
  EXPECT_EQ(screen.Row(4), "All done.  Thanks for using Brimsweep." + std::string(42, ' '));
  EXPECT_FALSE(screen.Shows("Stopped"));
  EXPECT_TRUE(screen.cursor_visible);
}

// Made smaller during the run, the terminal shows the screen cut at its edges:
// no row spills onto the next, and nothing lands below the terminal's last row.
TEST_F(TerminalSignalsTest, ATerminalMadeSmallerShowsTheScreenCutNotWrapped) {
  ShellSession shell(80, 25);
  StartHeld(shell);
  shell.Resize(60, 20);
  LetGo();
  ASSERT_TRUE(shell.WaitFor([](const Screen& s) { return s.Shows("rc=0"); }));
  Screen screen = shell.Capture();
  EXPECT_EQ(screen.Row(1),
            "Brimsweep version 1.05" + std::string(17, ' ') + "Sweeps message areas ");
  EXPECT_EQ(screen.Row(2), std::string(60, ' '));
  EXPECT_EQ(screen.Row(3), std::string(60, ' '));
  EXPECT_EQ(screen.Row(4), "All done.  Thanks for using Brimsweep." + std::string(22, ' '));
  EXPECT_TRUE(screen.Row(5).starts_with("rc=0"));
}

}  // namespace
