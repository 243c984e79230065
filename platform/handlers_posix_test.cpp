#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/fake_display.h"
#include "fakes/host_files.h"
#include "fakes/test_directory.h"
#include "platform/descriptors_posix.h"
#include "platform/display_posix.h"
#include "platform/handlers.h"
#include "platform/process.h"
#include "services/command_runner.h"
#include "services/console.h"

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

// The first line of `text` after `from` that starts with `name` and a
// colon, with its line end; `from` moves past it.
std::string StatusLine(const std::string& text, const std::string& name, std::size_t* from) {
  std::size_t at = text.find("\n" + name + ":", *from);
  if (at == std::string::npos) {
    return "";
  }
  std::size_t end = text.find('\n', at + 1);
  *from = end;
  return text.substr(at + 1, end - at);
}

// The interpreter runs in this process's memory until it has started, so a
// handler of ours in force then could run in it. With every handler the run
// has installed, a command line's interpreter (cat, which changes no signal's
// handling, shows its own state) sees no signal blocked and none ignored that
// was not at start, and while it runs the run has none of its handlers in
// force (cat shows this process's state, named by the command text): a
// handler added later is withdrawn with the others or this fails.
TEST(SignalHandlersTest, AnInterpreterStartsWithNoHandlerOfOursAndNoSignalBlocked) {
  TestDirectory dir("signals");
  std::filesystem::path script = dir.Path() / "interpreter";
  std::ofstream(script) << "#!/bin/cat /proc/self/status\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::string at_start = "\n" + ReadHostFile("/proc/self/status");

  Environment environment = {"COMSPEC=" + script.string()};
  std::unique_ptr<ProcessStarter> starter = OpenPlatformProcessStarter(environment);
  std::unique_ptr<Handlers> handlers = OpenPlatformHandlers();
  ErrorState errors;
  FakeDisplay display;
  Console console(display, errors);
  SweepLog log;
  CommandRunner runner(*starter, *handlers, console, errors, environment, log);
  // The interpreter's output, and its complaint about the "/C" it takes for
  // a file, go to the report.
  std::filesystem::path report = dir.Path() / "report";
  int out = dup(STDOUT_FILENO);
  int error = dup(STDERR_FILENO);
  int file = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  handlers->Install();
  runner.RunCommandLine("/proc/" + std::to_string(getpid()) + "/status", Site::kPreCommand);
  handlers->Withdraw();
  dup2(out, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
  for (int fd : {out, error, file}) {
    close(fd);
  }

  std::string shown = "\n" + ReadHostFile(report);
  std::size_t child = 0;
  std::size_t parent = shown.find("\nName:", shown.find("\nName:") + 1);
  std::size_t start = 0;
  // The run blocks nothing of its own: the interpreter's mask is the one the
  // tests were started with.
  EXPECT_EQ(StatusLine(shown, "SigBlk", &child), StatusLine(at_start, "SigBlk", &start)) << shown;
  EXPECT_EQ(StatusLine(shown, "SigIgn", &child), StatusLine(at_start, "SigIgn", &start));
  ASSERT_NE(parent, std::string::npos) << shown;
  EXPECT_EQ(StatusLine(shown, "SigCgt", &parent), StatusLine(at_start, "SigCgt", &start));
}

}  // namespace
