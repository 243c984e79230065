#include "platform/system.h"

// Here "/?" is a file name like any other.
bool SlashAsksForHelp() {
  return false;
}

std::string_view GuideReference() {
  return "brimsweep(1)";
}
