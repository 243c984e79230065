#pragma once

#include <array>
#include <csignal>

/// The signals that end a program by default and that it may first answer,
/// to put right what it leaves: break (Ctrl+C), termination, hang-up and
/// quit (Ctrl+\).
inline constexpr std::array<int, 4> kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

/// Makes `handler` the answer to `signal_number`, with every signal blocked
/// while it runs. Async-signal-safe.
inline void SetSignalAction(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

/// From the handler of `signal_number`: puts the default action back and
/// raises the signal again, so that once the handler returns the process
/// ends by it as it would have without the handler. Async-signal-safe.
inline void EndAsByDefault(int signal_number) {
  SetSignalAction(signal_number, SIG_DFL);
  // Blocked while the handler runs, the signal arrives as soon as it returns.
  raise(signal_number);
}
