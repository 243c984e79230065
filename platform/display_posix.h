#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>

/// What a signal handler needs to give the terminal back and take it again:
/// the controlling terminal's descriptor (-1 while there is none) and the
/// console cursor, which the display writes and the handlers only read; and
/// `redraw`, which a handler sets when what the terminal shows can no longer
/// be trusted (the program was stopped and went on), and the display clears
/// when it has drawn the whole screen afresh.
struct TerminalHandBack {
  volatile std::sig_atomic_t fd;
  volatile std::sig_atomic_t row;
  volatile std::sig_atomic_t column;
  volatile std::sig_atomic_t redraw;
};

/// This process's one record.
TerminalHandBack& PublishedTerminal();

/// Room enough for the hand-back sequence of any row and column.
inline constexpr std::size_t kHandBackSize = 64;

/// Fills `out` with the bytes that give the terminal back: synchronized output
/// ended, attributes reset, the cursor placed at `row`, `column` and shown.
/// Returns their count. Async-signal-safe.
std::size_t FormatHandBack(char (&out)[kHandBackSize], int row, int column);

/// The bytes that hide the terminal's cursor.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";

/// Writes all of `bytes` to the terminal's descriptor `fd`, which does not
/// block, waiting for room whenever it is full: for as long as it takes, or,
/// with `patience_ms` of 0 or more, at most that long each time; false when
/// a write fails otherwise or the patience runs out. Async-signal-safe.
bool WriteToTerminal(int fd, std::string_view bytes, int patience_ms = -1);
