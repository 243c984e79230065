#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fixed_time.h"
#include "platform/log_clock.h"
#include "services/sweep_log.h"

/// A log in memory: the lines appended, each without its line feed.
class FakeLogSink final : public LogSink {
 public:
  void Append(std::string_view line) override {
    lines.emplace_back(line.substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)));
  }

  std::vector<std::string> lines;
};

/// A clock that stands at 2026-12-25 04:15:00 local time and whose steady
/// reading moves on by `step` at each reading, so that every time taken is
/// a whole number of steps.
class FakeLogClock final : public LogClock {
 public:
  std::tm LocalTime() override { return FixedTime(2026, 12, 25, 4, 15, 0); }

  std::chrono::nanoseconds Steady() override {
    now_ += step;
    return now_;
  }

  std::chrono::nanoseconds step = std::chrono::milliseconds(250);

 private:
  std::chrono::nanoseconds now_{0};
};
