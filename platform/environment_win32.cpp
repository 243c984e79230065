#include <windows.h>

#include <cstring>
#include <string>

#include "dos/ascii_case.h"
#include "platform/environment.h"

// The names stay as their programs spelt them ("ComSpec", "windir"): the
// commands that the run starts get the environment as it is.
Environment ProgramEnvironment() {
  Environment environment;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) {
    return environment;
  }
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    environment.emplace_back(entry);
  }
  FreeEnvironmentStringsA(block);
  return environment;
}

bool SameEnvironmentName(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(a, b);
}
