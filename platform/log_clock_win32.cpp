/*
 * Converts with Microsoft's localtime_s, which takes the destination before the time.
 */
#include <time.h>

#include "platform/log_clock.h"

std::tm LocalTimeOf(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}
