/*
 * Strips the framing from both ends of a command tail and returns a view into the caller's text.
 */
#include "dos/command_tail.h"

std::string_view CommandTailText(std::string_view tail) {
  // The zero byte stands last, so it must go before the carriage return can be seen.
  if (tail.ends_with('\0')) {
    tail.remove_suffix(1);
  }
  if (tail.ends_with('\r')) {
    tail.remove_suffix(1);
  }
  if (!tail.empty()) {
    tail.remove_prefix(1);
  }
  return tail;
}
