#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <tuple>

#include "dos/video_mode.h"
#include "platform/absent_display.h"
#include "platform/ansi_render.h"
#include "platform/descriptors_posix.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/terminal_posix.h"

namespace {

TerminalHandBack published_terminal = {-1, 1, 1, 0};

std::string ValueOf(const Environment& environment, std::string_view name) {
  return std::string(EnvironmentValue(environment, name).value_or(""));
}

// The controlling terminal, which is not standard output: redirecting that
// leaves the screen as it is.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fd, const Environment& environment)
      : fd_(fd), no_color_(ValueOf(environment, "NO_COLOR")), term_(ValueOf(environment, "TERM")) {
    style_.colour = ModeShowsColour(VideoMode());
    style_.utf8 = LocaleIsUtf8(ValueOf(environment, "LC_ALL"), ValueOf(environment, "LC_CTYPE"),
                               ValueOf(environment, "LANG"));
    std::tie(style_.columns, style_.rows) = Size();
    published_terminal.fd = fd_;
  }

  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  ~TerminalDisplay() override {
    published_terminal.fd = -1;
    close(fd_);
  }

  int VideoMode() override { return TerminalVideoMode(Size().first, no_color_, term_, true); }

  // Asking the terminal (CSI 6n) means reading its answer from the tty, which
  // needs raw mode and a timeout, and would swallow keys typed ahead for the
  // commands the run starts. The run clears the screen before it writes
  // anything, so the top-left corner serves as well.
  std::pair<int, int> StartCursor() override { return {1, 1}; }

  // The terminal's size is asked for at every update: a resize, also one
  // made while a command had the screen, then shows the whole grid afresh at
  // the new size rather than leaving stray cells or wrapped rows behind.
  void Update(const Grid& grid, const std::vector<bool>& written) override {
    auto [columns, rows] = Size();
    bool whole = published_terminal.redraw != 0 || columns != style_.columns || rows != style_.rows;
    style_.columns = columns;
    style_.rows = rows;
    published_terminal.redraw = 0;
    WriteAll(fd_, whole ? RenderWhole(grid, style_) : RenderUpdate(grid, written, style_));
  }

  void ShowCursor(int row, int column) override {
    char bytes[kHandBackSize];
    WriteAll(fd_, std::string_view(bytes, FormatHandBack(bytes, row, column)));
  }

  void HideCursor() override { WriteAll(fd_, kHideCursor); }

  void NoteCursor(int row, int column) override {
    published_terminal.row = row;
    published_terminal.column = column;
  }

  void Beep() override { WriteAll(fd_, "\a"); }

  void WriteMessage(std::string_view text) override { WriteAll(fd_, text); }

  // Standard error led elsewhere (2>sweep.log) would never see what the
  // screen shows; one that is this terminal already has it on the screen.
  void TellUnseen(std::string_view line) override {
    if (::tcgetsid(STDERR_FILENO) < 0 && errno != EBADF) {
      WriteAll(STDERR_FILENO, UnseenLine(line));
    }
  }

 private:
  int fd_;
  std::string no_color_;
  std::string term_;
  // Columns and rows; 0 for what the terminal does not tell (a new pty says 0x0).
  std::pair<int, int> Size() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0) {
      return {0, 0};
    }
    return {size.ws_col, size.ws_row};
  }

  RenderStyle style_;
};

void WriteError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

char* AppendDigits(char* out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 12);
  while (count > 0) {
    *out++ = digits[--count];
  }
  return out;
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
  end = AppendDigits(end, row < 1 ? 1 : row);
  *end++ = ';';
  end = AppendDigits(end, column < 1 ? 1 : column);
  end = AppendText(end, "H\x1b[?25h");
  return static_cast<std::size_t>(end - out);
}

std::unique_ptr<Display> OpenPlatformDisplay() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return OpenAbsentDisplay(WriteError);
  }
  return std::make_unique<TerminalDisplay>(fd, ProgramEnvironment());
}
