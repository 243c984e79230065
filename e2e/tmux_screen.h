#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// One cell of a terminal screen as tmux keeps it.
struct ScreenCell {
  /// The character, in UTF-8.
  std::string text = " ";
  /// Colour numbers: 0-7 for SGR 30-37 / 40-47, 8-15 for 90-97 / 100-107,
  /// 0-255 for 38;5;n / 48;5;n; -1 for the default colour.
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;

  /// True when the cell has a colour of its own.
  bool Coloured() const { return fg != -1 || bg != -1; }
};

/// A terminal screen read back from tmux. Rows and columns count from 1.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<ScreenCell> cells;  // row by row
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = false;

  const ScreenCell& At(int row, int column) const;
  /// The characters of `length` cells from `row`, `column`.
  std::string Text(int row, int column, int length) const;
  /// The characters of the whole row.
  std::string Row(int row) const;
  /// True when some row holds `text`.
  bool Shows(std::string_view text) const;
};

/// Reads the output of `capture-pane -p -e -N` into a screen of `width` x
/// `height` cells (the cursor fields are left alone). Attributes carry from
/// one line to the next, as tmux writes them.
Screen ParseCapture(std::string_view capture, int width, int height);

/// A command to run in a terminal of its own.
struct TerminalCommand {
  /// The program and its arguments, run without a shell.
  std::vector<std::string> argv;
  /// Its whole environment, NAME=VALUE entries; nothing else is passed on.
  std::vector<std::string> environment;
  /// The working directory; empty for this process's own.
  std::string directory;
  int width = 80;
  int height = 25;
};

/// What the run left.
struct TerminalRun {
  /// False when the command had not ended within the wait; the screen is
  /// then as it stood.
  bool finished = false;
  int exit_code = -1;
  Screen screen;
  /// What the command wrote to standard output and standard error, which
  /// go to files, not to the terminal.
  std::string standard_output;
  std::string standard_error;
};

/// Runs `command` in a detached tmux session of exactly width x height on a
/// private server, waits (bounded) until it has ended, and reads the screen
/// and the cursor back. Only that server is ended afterwards. Throws
/// std::runtime_error, with the tmux command and what tmux said, as soon as a
/// tmux command fails (the server gone, say); ShellSession does the same.
TerminalRun RunInTerminal(const TerminalCommand& command);

class TmuxServer;

/// An interactive shell (bash without start-up files, prompt "$ ") in a
/// detached tmux session of exactly width x height on a private server, for
/// tests that act on a program while it runs: job control, break keys, a
/// resized terminal. Only that server is ended with the object.
class ShellSession {
 public:
  ShellSession(int width, int height);
  ~ShellSession();
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  /// Types `text` as it stands.
  void Type(std::string_view text) const;
  /// Presses the key that tmux names `key` ("Enter", "C-z", "C-\\").
  void Press(std::string_view key) const;
  /// Gives the terminal a new size.
  void Resize(int width, int height);
  /// The screen and the cursor as they stand now.
  Screen Capture() const;
  /// Waits, bounded, until `ready` holds for the screen; false when it never did.
  bool WaitFor(const std::function<bool(const Screen&)>& ready) const;

 private:
  std::unique_ptr<TmuxServer> tmux_;
  int width_;
  int height_;
};
