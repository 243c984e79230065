#include "platform/system.h"

// Windows programs answer "/?" with their help, as DOS programs did.
bool SlashAsksForHelp() {
  return true;
}

std::string_view GuideReference() {
  return "README.txt, in the folder above bin";
}
