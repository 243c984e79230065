/*
 * Supplies the log's clock from the standard library, leaving the conversion to local time to the
 * platform's LocalTimeOf.
 */
#include "platform/log_clock.h"

namespace {

class SystemClock final : public LogClock {
 public:
  std::tm LocalTime() override { return LocalTimeOf(std::time(nullptr)); }

  std::chrono::nanoseconds Steady() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};

}  // namespace

std::unique_ptr<LogClock> OpenPlatformClock() {
  return std::make_unique<SystemClock>();
}
