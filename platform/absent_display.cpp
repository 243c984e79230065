#include "platform/absent_display.h"

#include "platform/video_mode.h"

namespace {

class AbsentDisplay final : public Display {
 public:
  int VideoMode() override { return TerminalVideoMode(0, "", "", false); }
  std::pair<int, int> StartCursor() override { return {1, 1}; }
  void Update(const Grid& /*grid*/, const std::vector<bool>& /*written*/) override {}
  void ShowCursor(int /*row*/, int /*column*/) override {}
  void HideCursor() override {}
  void NoteCursor(int /*row*/, int /*column*/) override {}
  void Beep() override {}
  void WriteMessage(std::string_view /*text*/) override {}
};

}  // namespace

std::unique_ptr<Display> OpenAbsentDisplay() {
  return std::make_unique<AbsentDisplay>();
}
