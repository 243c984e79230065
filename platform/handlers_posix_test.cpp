#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/descriptors_posix.h"
#include "platform/handlers.h"
#include "platform/display_posix.h"

namespace {

struct Ending {
  int signal_number = 0;  // 0: the child exited
  std::string terminal;   // what reached the terminal
};

// Runs `body` in a child whose terminal is a pipe, with the console cursor at
// row 7, column 12, and tells how the child ended.
Ending InChild(void (*body)()) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // SIGQUIT would leave a core file.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    close(fds[0]);
    PublishedTerminal().fd = fds[1];
    PublishedTerminal().row = 7;
    PublishedTerminal().column = 12;
    body();
    _exit(0);
  }
  close(fds[1]);
  Ending ending;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    ending.terminal.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ending.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return ending;
}

constexpr std::string_view kHandBack = "\x1b[?2026l\x1b[0m\x1b[7;12H\x1b[?25h";

template <int kSignal>
void InstallAndRaise() {
  OpenPlatformHandlers()->Install();
  raise(kSignal);
}

TEST(SignalHandlersTest, GiveTheTerminalBackThenEndByTheSignal) {
  struct Case {
    int signal_number;
    void (*body)();
  } cases[] = {
      {SIGINT, InstallAndRaise<SIGINT>},
      {SIGTERM, InstallAndRaise<SIGTERM>},
      {SIGHUP, InstallAndRaise<SIGHUP>},
      {SIGQUIT, InstallAndRaise<SIGQUIT>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    Ending ending = InChild(c.body);
    EXPECT_EQ(ending.signal_number, c.signal_number);
    EXPECT_EQ(ending.terminal, kHandBack);
  }
}

TEST(SignalHandlersTest, WithdrawPutsTheEarlierHandlingBack) {
  Ending ending = InChild([] {
    auto handlers = OpenPlatformHandlers();
    handlers->Install();
    handlers->Withdraw();
    raise(SIGTERM);
  });
  EXPECT_EQ(ending.signal_number, SIGTERM);
  EXPECT_EQ(ending.terminal, "");
}

std::string ReadAvailable(int fd) {
  std::string bytes;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Ctrl+Z: the terminal goes back before the stop and is taken again, the
// cursor hidden and a redraw asked for, once the program goes on.
TEST(SignalHandlersTest, AStopGivesTheTerminalBackUntilTheProgramGoesOn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // A group of its own whose parent is in the session: a stop takes hold.
    setpgid(0, 0);
    close(fds[0]);
    PublishedTerminal().fd = fds[1];
    PublishedTerminal().row = 7;
    PublishedTerminal().column = 12;
    OpenPlatformHandlers()->Install();
    raise(SIGTSTP);
    std::string after = PublishedTerminal().redraw != 0 ? "|redraw" : "|no redraw";
    WriteAll(fds[1], after);
    _exit(0);
  }
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(ReadAvailable(fds[0]), kHandBack);

  kill(pid, SIGCONT);
  waitpid(pid, &status, 0);
  fcntl(fds[0], F_SETFL, 0);
  std::string after = ReadAvailable(fds[0]);
  close(fds[0]);
  EXPECT_TRUE(WIFEXITED(status));
  // Hidden by the stop's own handler, then once more by the continue's.
  EXPECT_EQ(after, std::string(kHideCursor) + std::string(kHideCursor) + "|redraw");
}

// Started under nohup, a hang-up must not end the run.
TEST(SignalHandlersTest, ASignalIgnoredAtStartStaysIgnored) {
  Ending ending = InChild([] {
    signal(SIGHUP, SIG_IGN);
    OpenPlatformHandlers()->Install();
    raise(SIGHUP);
  });
  EXPECT_EQ(ending.signal_number, 0);
  EXPECT_EQ(ending.terminal, "");
}

}  // namespace
