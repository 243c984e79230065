#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/descriptors_posix.h"
#include "platform/handlers.h"
#include "platform/terminal_posix.h"

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls from here on: the terminal is given back, then
// the signal ends the program as it would have without us.
extern "C" void GiveBackAndEnd(int signal_number) {
  int saved_errno = errno;
  const TerminalHandBack& terminal = PublishedTerminal();
  if (int fd = terminal.fd; fd >= 0) {
    char bytes[kHandBackSize];
    WriteAll(fd, std::string_view(bytes, FormatHandBack(bytes, terminal.row, terminal.column)));
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Blocked while this handler runs, the signal arrives as soon as it returns.
  raise(signal_number);
  errno = saved_errno;
}

class SignalHandlers final : public Handlers {
 public:
  void Install() override {
    struct sigaction action {};
    action.sa_handler = GiveBackAndEnd;
    sigfillset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
      sigaction(kEndSignals[i], nullptr, &previous_[i]);
      // A signal ignored at start stays ignored, as nohup asks for SIGHUP.
      if (previous_[i].sa_handler != SIG_IGN) {
        sigaction(kEndSignals[i], &action, nullptr);
      }
    }
    installed_ = true;
  }

  void Withdraw() override {
    if (!installed_) {
      return;
    }
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
      sigaction(kEndSignals[i], &previous_[i], nullptr);
    }
    installed_ = false;
  }

 private:
  std::array<struct sigaction, kEndSignals.size()> previous_{};
  bool installed_ = false;
};

}  // namespace

std::unique_ptr<Handlers> OpenPlatformHandlers() {
  return std::make_unique<SignalHandlers>();
}
