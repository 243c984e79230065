#include <time.h>

#include "platform/log_clock.h"

namespace {

class Win32Clock final : public LogClock {
 public:
  std::tm LocalTime() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
  }

  std::chrono::nanoseconds Steady() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};

}  // namespace

std::unique_ptr<LogClock> OpenPlatformClock() {
  return std::make_unique<Win32Clock>();
}
