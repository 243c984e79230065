/*
 * Supplies the log's clock on POSIX hosts, converting with localtime_r, which fills the caller's
 * own buffer rather than a shared one.
 */
#include <time.h>

#include "platform/log_clock.h"

namespace {

class PosixClock final : public LogClock {
 public:
  std::tm LocalTime() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
  }

  std::chrono::nanoseconds Steady() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};

}  // namespace

std::unique_ptr<LogClock> OpenPlatformClock() {
  return std::make_unique<PosixClock>();
}
