#include "platform/system.h"

// Windows programs answer "/?" with their help, as DOS programs did.
bool SlashAsksForHelp() {
  return true;
}
