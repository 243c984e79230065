#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/display_posix.h"
#include "platform/handlers.h"
#include "platform/signals_posix.h"

namespace {

// Only async-signal-safe calls in the handlers.

// A terminal that takes nothing (its output stopped by Ctrl+S, a stalled
// connection) must not keep a signal from ending the run.
constexpr int kTerminalPatienceMs = 100;

void GiveBack() {
  const TerminalHandBack& terminal = PublishedTerminal();
  if (int fd = terminal.fd; fd >= 0) {
    char bytes[kHandBackSize];
    WriteToTerminal(fd,
                    std::string_view(bytes, FormatHandBack(bytes, terminal.row, terminal.column)),
                    kTerminalPatienceMs);
  }
}

// The cursor hidden again, and the whole screen drawn afresh at the next
// update: whatever ran meanwhile may have written over it.
void TakeAgain() {
  TerminalHandBack& terminal = PublishedTerminal();
  if (int fd = terminal.fd; fd >= 0) {
    WriteToTerminal(fd, kHideCursor, kTerminalPatienceMs);
  }
  terminal.redraw = 1;
}

// The terminal is given back, then the signal ends the program as it would
// have without us.
extern "C" void GiveBackAndEnd(int signal_number) {
  int saved_errno = errno;
  GiveBack();
  EndAsByDefault(signal_number);
  errno = saved_errno;
}

// A stop request (Ctrl+Z): the terminal is given back, the program stops as
// it would have without us, and once it goes on it takes the terminal again.
// A process group that the shell has left is not stopped at all; taking the
// terminal again here covers that case too.
extern "C" void GiveBackAndStop(int signal_number) {
  int saved_errno = errno;
  GiveBack();
  SetSignalAction(signal_number, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  sigset_t before;
  sigprocmask(SIG_UNBLOCK, &stop, &before);
  raise(signal_number);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  SetSignalAction(signal_number, GiveBackAndStop);
  TakeAgain();
  errno = saved_errno;
}

// Continued after a stop that no handler saw (SIGSTOP).
extern "C" void TakeAgainOnContinue(int /*signal_number*/) {
  int saved_errno = errno;
  TakeAgain();
  errno = saved_errno;
}

struct Handled {
  int signal_number;
  void (*handler)(int);
};

constexpr std::array<Handled, 6> kHandled = {{
    {SIGINT, GiveBackAndEnd},
    {SIGTERM, GiveBackAndEnd},
    {SIGHUP, GiveBackAndEnd},
    {SIGQUIT, GiveBackAndEnd},
    {SIGTSTP, GiveBackAndStop},
    {SIGCONT, TakeAgainOnContinue},
}};

class SignalHandlers final : public Handlers {
 public:
  // What was in force before is read once: Withdraw puts it back each time.
  void Install() override {
    for (std::size_t i = 0; i < kHandled.size(); ++i) {
      if (!read_previous_) {
        sigaction(kHandled[i].signal_number, nullptr, &previous_[i]);
      }
      // A signal ignored at start stays ignored, as nohup asks for SIGHUP.
      if (previous_[i].sa_handler != SIG_IGN) {
        SetSignalAction(kHandled[i].signal_number, kHandled[i].handler);
      }
    }
    read_previous_ = true;
    installed_ = true;
  }

  void Withdraw() override {
    if (!installed_) {
      return;
    }
    for (std::size_t i = 0; i < kHandled.size(); ++i) {
      sigaction(kHandled[i].signal_number, &previous_[i], nullptr);
    }
    installed_ = false;
  }

 private:
  std::array<struct sigaction, kHandled.size()> previous_{};
  bool read_previous_ = false;
  bool installed_ = false;
};

}  // namespace

std::unique_ptr<Handlers> OpenPlatformHandlers() {
  return std::make_unique<SignalHandlers>();
}
