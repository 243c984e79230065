#include "platform/display_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "dos/video_mode.h"
#include "platform/absent_display.h"
#include "platform/ansi_render.h"
#include "platform/descriptors_posix.h"
#include "platform/display.h"
#include "platform/environment.h"

namespace {

// How much of `bytes` the terminal `fd`, which does not block, took: it is
// waited for at most `patience_ms` (-1: for as long as it takes) each time it
// is full. nullopt when a write failed otherwise: the terminal has gone.
// Async-signal-safe.
std::optional<std::size_t> WriteWhatFits(int fd, std::string_view bytes, int patience_ms) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + taken, bytes.size() - taken);
    if (written >= 0) {
      taken += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, patience_ms) == 0) {
        break;
      }
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
  return taken;
}

TerminalHandBack published_terminal = {-1, 1, 1, 0};

// The controlling terminal, which is not standard output: redirecting that
// leaves the screen as it is. It is written without blocking, so that a slow
// terminal never holds the run up between commands: what it cannot take yet
// waits here, and the updates that come meanwhile are folded into one, sent
// once it has taken the rest. Before a command and at the end it is waited
// for, so that it shows everything.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fd, const Environment& environment)
      : fd_(fd), no_color_(EnvironmentValueOrEmpty(environment, "NO_COLOR")) {
    style_.colour = ModeShowsColour(VideoMode());
    style_.utf8 = LocaleIsUtf8(EnvironmentValueOrEmpty(environment, "LC_ALL"),
                               EnvironmentValueOrEmpty(environment, "LC_CTYPE"),
                               EnvironmentValueOrEmpty(environment, "LANG"));
    std::tie(style_.columns, style_.rows) = Size();
    published_terminal.fd = fd_;
  }

  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  ~TerminalDisplay() override {
    published_terminal.fd = -1;
    close(fd_);
  }

  int VideoMode() override { return TerminalVideoMode(Size().first, no_color_, true); }

  // Asking the terminal (CSI 6n) means reading its answer from the tty, which
  // needs raw mode and a timeout, and would swallow keys typed ahead for the
  // commands the run starts. The run clears the screen before it writes
  // anything, so the top-left corner serves as well.
  std::pair<int, int> StartCursor() override { return {1, 1}; }

  void Update(const Grid& grid, const ScreenChange& change) override {
    if (waiting_) {
      FoldChange(waiting_change_, change, grid.width);
    } else {
      waiting_change_ = change;
      waiting_ = true;
    }
    latest_ = grid;
    Send(false);
    if (unsent_.empty() && MakeUpdate()) {
      Send(false);
    }
  }

  // The last update goes in the same write as the hand-over, after all that
  // was sent before.
  void ShowCursor(int row, int column) override {
    Send(true);
    MakeUpdate();
    unsent_ += RenderHandOver(row, column, state_);
    Send(true);
  }

  // The screen comes back from a command, which may have moved the cursor and
  // changed the attributes.
  void HideCursor() override {
    unsent_ += kHideCursor;
    state_ = TerminalState{};
    Send(false);
  }

  void NoteCursor(int row, int column) override {
    published_terminal.row = row;
    published_terminal.column = column;
  }

  void Beep() override {
    unsent_ += '\a';
    Send(false);
  }

  void WriteMessage(std::string_view text) override { WriteToTerminal(fd_, text); }

  // Standard error led elsewhere (2>sweep.log) would never see what the
  // screen shows; one that is this terminal already has it on the screen.
  void TellUnseen(std::string_view line) override {
    if (::tcgetsid(STDERR_FILENO) < 0 && errno != EBADF) {
      WriteAll(STDERR_FILENO, UnseenLine(line));
    }
  }

 private:
  // Columns and rows; 0 for what the terminal does not tell (a new pty says 0x0).
  std::pair<int, int> Size() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0) {
      return {0, 0};
    }
    return {size.ws_col, size.ws_row};
  }

  // Adds the bytes of the waiting update to the unsent ones; false when
  // there is none. The terminal's size is asked for first: a resize, also one
  // made while a command had the screen, then shows the whole grid afresh at
  // the new size rather than leaving stray cells or wrapped rows behind. So
  // does a stop and continue.
  bool MakeUpdate() {
    if (published_terminal.redraw != 0 && latest_.has_value()) {
      published_terminal.redraw = 0;
      whole_ = true;
    }
    if (!waiting_ && !whole_) {
      return false;
    }
    auto [columns, rows] = Size();
    whole_ = whole_ || columns != style_.columns || rows != style_.rows;
    style_.columns = columns;
    style_.rows = rows;
    unsent_ += whole_ ? RenderWhole(*latest_, style_, state_)
                      : RenderUpdate(*latest_, waiting_change_, style_, state_);
    waiting_ = false;
    whole_ = false;
    return true;
  }

  // Writes what the terminal takes of the unsent bytes without waiting, or
  // all of them when `wait`.
  void Send(bool wait) {
    if (std::optional<std::size_t> taken = WriteWhatFits(fd_, unsent_, wait ? -1 : 0)) {
      unsent_.erase(0, *taken);
    } else {
      // A terminal that has gone takes nothing more.
      unsent_.clear();
    }
  }

  int fd_;
  std::string no_color_;
  RenderStyle style_;
  // What the terminal is in once it has taken everything sent and unsent_.
  TerminalState state_;
  // Bytes made for the terminal that it has not taken yet.
  std::string unsent_;
  // The latest grid and, while waiting_, what changed in it since the bytes
  // of the last update made; whole_ when it is to be drawn afresh instead.
  std::optional<Grid> latest_;
  ScreenChange waiting_change_;
  bool waiting_ = false;
  bool whole_ = false;
};

void WriteError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

char* AppendText(char* out, std::string_view text) {
  for (char c : text) {
    *out++ = c;
  }
  return out;
}

}  // namespace

TerminalHandBack& PublishedTerminal() {
  return published_terminal;
}

std::size_t FormatHandBack(char (&out)[kHandBackSize], int row, int column) {
  char* end = AppendText(out, "\x1b[?2026l\x1b[0m\x1b[");
  // std::to_chars allocates nothing and reads no locale: safe in a handler.
  end = std::to_chars(end, std::end(out), row < 1 ? 1 : row).ptr;
  *end++ = ';';
  end = std::to_chars(end, std::end(out), column < 1 ? 1 : column).ptr;
  end = AppendText(end, "H\x1b[?25h");
  return static_cast<std::size_t>(end - out);
}

bool WriteToTerminal(int fd, std::string_view bytes, int patience_ms) {
  std::optional<std::size_t> taken = WriteWhatFits(fd, bytes, patience_ms);
  return taken && *taken == bytes.size();
}

std::unique_ptr<Display> OpenPlatformDisplay(const Environment& environment) {
  // A terminal that cannot place its cursor shows nothing of a screen.
  if (EnvironmentValueOrEmpty(environment, "TERM") == "dumb") {
    return OpenAbsentDisplay(WriteError);
  }
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return OpenAbsentDisplay(WriteError);
  }
  return std::make_unique<TerminalDisplay>(fd, environment);
}
