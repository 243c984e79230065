#pragma once

#include <ctime>

/// A local time as localtime_r gives it, for tests that need one that never
/// changes: `year` in full, `month` from 1 to 12.
inline std::tm FixedTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}
