#include <windows.h>

#include "platform/display_win32.h"
#include "platform/handlers.h"

namespace {

// Runs on a thread of its own. The console is given back, then the platform's
// own handling ends the program as it would have without us.
BOOL WINAPI GiveBackOnBreak(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    HandBackConsole();
  }
  return FALSE;
}

class ConsoleHandlers final : public Handlers {
 public:
  void Install() override {
    if (installed_) {
      return;
    }
    SetConsoleCtrlHandler(GiveBackOnBreak, TRUE);
    // A drive without its disk fails the call as not ready, instead of
    // asking the operator in a dialog box.
    previous_mode_ = GetErrorMode();
    SetErrorMode(previous_mode_ | SEM_FAILCRITICALERRORS);
    installed_ = true;
  }

  void Withdraw() override {
    if (!installed_) {
      return;
    }
    SetConsoleCtrlHandler(GiveBackOnBreak, FALSE);
    SetErrorMode(previous_mode_);
    installed_ = false;
  }

 private:
  UINT previous_mode_ = 0;
  bool installed_ = false;
};

}  // namespace

std::unique_ptr<Handlers> OpenPlatformHandlers() {
  return std::make_unique<ConsoleHandlers>();
}
