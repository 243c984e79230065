#include "platform/display_win32.h"

#include <windows.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "dos/video_mode.h"
#include "platform/absent_display.h"
#include "platform/display.h"
#include "platform/environment.h"

namespace {

// The console as the break handler, on a thread of its own, needs it. The
// lock keeps it from moving the cursor in the middle of an update.
struct PublishedConsole {
  std::mutex lock;
  // The console's screen buffer; null without one and once handed back.
  HANDLE output = nullptr;
  int row = 1;
  int column = 1;
  DWORD cursor_size = 25;
};

PublishedConsole& Published() {
  static PublishedConsole console;
  return console;
}

// The visible part of the buffer: the screen's row 1, column 1 is its
// top-left cell, wherever the window stands in a larger buffer.
SMALL_RECT Window(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  return info.srWindow;
}

void PlaceCursor(HANDLE output, int row, int column, DWORD size) {
  SMALL_RECT window = Window(output);
  SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(window.Left + column - 1),
                                         static_cast<SHORT>(window.Top + row - 1)});
  CONSOLE_CURSOR_INFO cursor{size, TRUE};
  SetConsoleCursorInfo(output, &cursor);
}

// The 256 glyphs of code page 437. Narrow writes through that code page
// garble bytes 1-31 and 127, so every cell is written wide.
std::array<wchar_t, 256> Glyphs() {
  std::array<char, 256> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i);
  }
  std::array<wchar_t, 256> glyphs{};
  MultiByteToWideChar(437, MB_USEGLYPHCHARS, bytes.data(), static_cast<int>(bytes.size()),
                      glyphs.data(), static_cast<int>(glyphs.size()));
  return glyphs;
}

void WriteError(std::string_view bytes);

// The console of this program, which may be standard output or not:
// redirecting that leaves the screen as it is. CGASNOWCHK changes nothing
// here: a console has no retrace to wait for.
class ConsoleDisplay final : public Display {
 public:
  ConsoleDisplay(HANDLE output, const Environment& environment)
      : output_(output),
        no_color_(EnvironmentValueOrEmpty(environment, "NO_COLOR")),
        glyphs_(Glyphs()) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    start_cursor_ = {info.dwCursorPosition.Y - info.srWindow.Top + 1,
                     info.dwCursorPosition.X - info.srWindow.Left + 1};
    shown_window_ = info.srWindow;
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(output_, &cursor) == 0) {
      cursor.dwSize = 25;
    }
    // The buffer is made the screen's size where the window allows it; a
    // larger window refuses, and the screen is then its top-left corner.
    SHORT width = ModeColumns(VideoMode());
    SetConsoleScreenBufferSize(output_, COORD{width, Grid::kRows});
    PublishedConsole& published = Published();
    std::lock_guard<std::mutex> hold(published.lock);
    published.output = output_;
    published.cursor_size = cursor.dwSize;
  }

  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  ~ConsoleDisplay() override {
    {
      PublishedConsole& published = Published();
      std::lock_guard<std::mutex> hold(published.lock);
      published.output = nullptr;
    }
    CloseHandle(output_);
  }

  int VideoMode() override {
    SMALL_RECT window = Window(output_);
    return TerminalVideoMode(window.Right - window.Left + 1, no_color_, true);
  }

  std::pair<int, int> StartCursor() override { return start_cursor_; }

  void Update(const Grid& grid, const ScreenChange& change) override {
    PublishedConsole& published = Published();
    std::lock_guard<std::mutex> hold(published.lock);
    if (published.output == nullptr) {
      return;
    }
    SMALL_RECT window = Window(output_);
    // A window resized or scrolled since the last update shows other cells:
    // the whole grid is drawn afresh there, as it is after the text window
    // scrolled, whose rows are drawn again rather than moved.
    bool moved = window.Left != shown_window_.Left || window.Top != shown_window_.Top ||
                 window.Right != shown_window_.Right || window.Bottom != shown_window_.Bottom ||
                 change.scrolled > 0;
    const std::vector<bool>& written = change.written;
    shown_window_ = window;
    std::vector<CHAR_INFO> run;
    for (int row = 1; row <= Grid::kRows; ++row) {
      for (int column = 1; column <= grid.width;) {
        if (!moved && !written[grid.Index(row, column)]) {
          ++column;
          continue;
        }
        int first = column;
        run.clear();
        for (; column <= grid.width && (moved || written[grid.Index(row, column)]); ++column) {
          const Cell& cell = grid.At(row, column);
          CHAR_INFO info{};
          info.Char.UnicodeChar = glyphs_[cell.ch];
          // The console has no blink: bit 7 would show as a bright
          // background instead, so the cell shows steady in its colours.
          info.Attributes = static_cast<WORD>(cell.attr & 0x7F);
          run.push_back(info);
        }
        auto top = static_cast<SHORT>(window.Top + row - 1);
        SMALL_RECT target{static_cast<SHORT>(window.Left + first - 1), top,
                          static_cast<SHORT>(window.Left + column - 2), top};
        WriteConsoleOutputW(output_, run.data(), COORD{static_cast<SHORT>(run.size()), 1},
                            COORD{0, 0}, &target);
      }
    }
  }

  void ShowCursor(int row, int column) override {
    PublishedConsole& published = Published();
    std::lock_guard<std::mutex> hold(published.lock);
    if (published.output != nullptr) {
      PlaceCursor(output_, row, column, published.cursor_size);
    }
  }

  void HideCursor() override {
    PublishedConsole& published = Published();
    std::lock_guard<std::mutex> hold(published.lock);
    if (published.output != nullptr) {
      CONSOLE_CURSOR_INFO cursor{published.cursor_size, FALSE};
      SetConsoleCursorInfo(output_, &cursor);
    }
  }

  void NoteCursor(int row, int column) override {
    PublishedConsole& published = Published();
    std::lock_guard<std::mutex> hold(published.lock);
    published.row = row;
    published.column = column;
  }

  void Beep() override { Write("\a"); }

  void WriteMessage(std::string_view text) override { Write(text); }

  // Standard error led elsewhere (2>sweep.log) would never see what the
  // console shows; one that is the console already has it on the screen.
  void TellUnseen(std::string_view line) override {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) == 0) {
      WriteError(UnseenLine(line));
    }
  }

 private:
  static SHORT ModeColumns(int mode) { return mode == 0 || mode == 1 ? 40 : 80; }

  void Write(std::string_view text) {
    DWORD done = 0;
    WriteConsoleA(output_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  }

  HANDLE output_;
  std::string no_color_;
  std::array<wchar_t, 256> glyphs_;
  std::pair<int, int> start_cursor_{1, 1};
  SMALL_RECT shown_window_{};
};

void WriteError(std::string_view bytes) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD done = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
}

}  // namespace

void HandBackConsole() {
  PublishedConsole& published = Published();
  std::lock_guard<std::mutex> hold(published.lock);
  if (published.output != nullptr) {
    PlaceCursor(published.output, published.row, published.column, published.cursor_size);
    published.output = nullptr;
  }
}

std::unique_ptr<Display> OpenPlatformDisplay(const Environment& environment) {
  HANDLE output =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output == INVALID_HANDLE_VALUE) {
    return OpenAbsentDisplay(WriteError);
  }
  if (GetConsoleScreenBufferInfo(output, &info) == 0) {
    CloseHandle(output);
    return OpenAbsentDisplay(WriteError);
  }
  return std::make_unique<ConsoleDisplay>(output, environment);
}
