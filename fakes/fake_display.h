#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display.h"

/// A display in memory: it answers with the video mode and start cursor it was
/// given and records everything the console asks of it.
class FakeDisplay : public Display {
 public:
  /// One update as it was asked for: the grid as it stood then, and what
  /// changed since the one before.
  struct Sent {
    Grid grid;
    ScreenChange change;
  };

  explicit FakeDisplay(int video_mode = 3, std::pair<int, int> start = {1, 1})
      : mode(video_mode), start_cursor(start) {}

  int VideoMode() override { return mode; }
  std::pair<int, int> StartCursor() override { return start_cursor; }
  void Update(const Grid& grid, const ScreenChange& change) override {
    updates.push_back({grid, change});
  }
  void ShowCursor(int row, int column) override {
    cursor_shown = true;
    shown_cursor = {row, column};
  }
  void HideCursor() override { cursor_shown = false; }
  void NoteCursor(int row, int column) override { noted_cursor = {row, column}; }
  void Beep() override { ++beeps; }
  void WriteMessage(std::string_view text) override { messages.emplace_back(text); }
  void TellUnseen(std::string_view line) override { unseen.emplace_back(line); }

  /// The screen as the updates have left it: each one's scroll of rows 1-24,
  /// then the cells it sent, laid over what the ones before left; blanks in
  /// 0x07 before the first and where a scroll brought a row in.
  Grid Shown() const {
    Grid shown(updates.empty() ? 80 : updates.back().grid.width);
    for (const Sent& sent : updates) {
      ScrollTextWindow(shown.cells, shown.width, sent.change.scrolled, Cell{});
      for (std::size_t i = 0; i < shown.cells.size() && i < sent.change.written.size(); ++i) {
        if (sent.change.written[i]) {
          shown.cells[i] = sent.grid.cells[i];
        }
      }
    }
    return shown;
  }

  /// What VideoMode answers; a test may change it during the run.
  int mode;
  std::pair<int, int> start_cursor;

  std::vector<Sent> updates;
  /// The platform cursor is visible until the console hides it.
  bool cursor_shown = true;
  /// Where ShowCursor last placed the platform cursor; {0, 0} before that.
  std::pair<int, int> shown_cursor{0, 0};
  /// The console cursor as last noted; {0, 0} before that.
  std::pair<int, int> noted_cursor{0, 0};
  int beeps = 0;
  std::vector<std::string> messages;
  /// The lines told to an operator who cannot see the screen.
  std::vector<std::string> unseen;
};
