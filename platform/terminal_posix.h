#pragma once

#include <csignal>
#include <cstddef>

/// What a signal handler needs to give the terminal back: the controlling
/// terminal's descriptor (-1 while there is none) and the console cursor.
/// The display writes it; the handlers only read it.
struct TerminalHandBack {
  volatile std::sig_atomic_t fd;
  volatile std::sig_atomic_t row;
  volatile std::sig_atomic_t column;
};

/// This process's one record.
TerminalHandBack& PublishedTerminal();

/// Room enough for the hand-back sequence of any row and column.
inline constexpr std::size_t kHandBackSize = 64;

/// Fills `out` with the bytes that give the terminal back: synchronized output
/// ended, attributes reset, the cursor placed at `row`, `column` and shown.
/// Returns their count. Async-signal-safe.
std::size_t FormatHandBack(char (&out)[kHandBackSize], int row, int column);
