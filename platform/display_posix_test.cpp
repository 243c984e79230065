#include "platform/display_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/display.h"

namespace {

constexpr int kUpdates = 2000;

// The text of update `i`: a number that fills row 1.
std::string RowText(int i) {
  std::string text = std::to_string(i);
  while (text.size() < 80) {
    text += ' ';
  }
  return text;
}

// In a child whose controlling terminal is the pty `slave`: many updates of
// row 1, more than the pty holds, then "updates" on `done`, then the cursor
// shown, which waits for the terminal.
[[noreturn]] void UpdateMany(const std::string& slave, int done) {
  int fd = -1;
  if (setsid() < 0 || (fd = open(slave.c_str(), O_RDWR)) < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) {
    _exit(2);
  }
  close(fd);
  {
    std::unique_ptr<Display> display = OpenPlatformDisplay({"TERM=xterm", "LANG=C.UTF-8"});
    Grid grid;
    ScreenChange change{0, std::vector<bool>(grid.cells.size(), false)};
    for (int column = 1; column <= 80; ++column) {
      change.written[grid.Index(1, column)] = true;
    }
    for (int i = 0; i < kUpdates; ++i) {
      std::string text = RowText(i);
      for (int column = 1; column <= 80; ++column) {
        grid.At(1, column).ch = static_cast<std::uint8_t>(text[column - 1]);
      }
      display->Update(grid, change);
    }
    static_cast<void>(write(done, "updates", 7));
    display->ShowCursor(2, 1);
  }
  _exit(0);
}

// A terminal that reads nothing for a while holds the updates up not at all:
// what it cannot take waits, the updates meanwhile are folded into one, and
// the cursor shown brings it up to date with the last of them.
TEST(TerminalDisplayTest, ASlowTerminalGetsTheLatestScreenWithoutHoldingUpdatesUp) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  std::string slave = ptsname(master);
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(done[0]);
    UpdateMany(slave, done[1]);
  }
  close(done[1]);

  // Nothing is read from the terminal until every update has been made.
  pollfd ready{done[0], POLLIN, 0};
  bool updated = poll(&ready, 1, 10000) == 1;
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(done[0]);
  close(master);

  EXPECT_TRUE(updated) << "the updates waited for the terminal";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The last update, whole, then the cursor shown below it.
  std::string last = RowText(kUpdates - 1) + "\x1b[0m\x1b[2H\x1b[?25h";
  EXPECT_TRUE(shown.ends_with(last))
      << shown.substr(shown.size() - std::min<std::size_t>(200, shown.size()));
  // Most updates never reached the terminal.
  EXPECT_LT(shown.size(), static_cast<std::size_t>(kUpdates) * 80 / 4);
}

// A terminal that takes nothing more keeps a writer with patience waiting no
// longer than that: the signal handlers' hand-back must not hold a signal up.
// A pipe stands in for the terminal, as a pty takes bytes in behind the
// writer's back.
TEST(TerminalDisplayTest, APatientWriteGivesUpOnATerminalThatTakesNothing) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  while (write(ends[1], "x", 1) == 1) {
  }
  ASSERT_EQ(errno, EAGAIN);
  EXPECT_FALSE(WriteToTerminal(ends[1], "\x1b[?25h", 10));
  // Once the terminal reads again, the same write goes through.
  char drained[4096];
  ASSERT_GT(read(ends[0], drained, sizeof drained), 0);
  EXPECT_TRUE(WriteToTerminal(ends[1], "\x1b[?25h", 1000));
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
