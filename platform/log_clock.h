#pragma once

#include <chrono>
#include <ctime>
#include <memory>

/// The clock that a log is kept by.
class LogClock {
 public:
  virtual ~LogClock() = default;

  /// The local time now, to the second.
  virtual std::tm LocalTime() = 0;

  /// A reading of a clock that never goes back, for the time a step takes.
  virtual std::chrono::nanoseconds Steady() = 0;
};

/// This platform's clock: the system's local time and its steady clock.
std::unique_ptr<LogClock> OpenPlatformClock();

/// `when` in the system's local time, the one platform-dependent part.
std::tm LocalTimeOf(std::time_t when);
