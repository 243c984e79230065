/*
 * Copies the process's environment into strings of its own and compares names byte for byte.
 */
#include "platform/environment.h"

extern char** environ;

Environment ProgramEnvironment() {
  Environment environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  return environment;
}

bool SameEnvironmentName(std::string_view a, std::string_view b) {
  return a == b;
}
