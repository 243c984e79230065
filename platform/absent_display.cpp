#include "platform/absent_display.h"

#include "dos/video_mode.h"

std::string UnseenLine(std::string_view line) {
  return "brimsweep: " + std::string(line) + "\n";
}

namespace {

class AbsentDisplay final : public Display {
 public:
  explicit AbsentDisplay(void (*write_error)(std::string_view bytes)) : write_error_(write_error) {}

  int VideoMode() override { return TerminalVideoMode(0, "", false); }
  std::pair<int, int> StartCursor() override { return {1, 1}; }
  void Update(const Grid& /*grid*/, const ScreenChange& /*change*/) override {}
  void ShowCursor(int /*row*/, int /*column*/) override {}
  void HideCursor() override {}
  void NoteCursor(int /*row*/, int /*column*/) override {}
  void Beep() override {}
  void WriteMessage(std::string_view /*text*/) override {}
  // Cron and the Task Scheduler keep what a job writes to standard error.
  void TellUnseen(std::string_view line) override { write_error_(UnseenLine(line)); }

 private:
  void (*write_error_)(std::string_view bytes);
};

}  // namespace

std::unique_ptr<Display> OpenAbsentDisplay(void (*write_error)(std::string_view bytes)) {
  return std::make_unique<AbsentDisplay>(write_error);
}
