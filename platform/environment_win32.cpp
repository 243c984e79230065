#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/environment.h"

// Windows' names are blind to case and spelt as their programs like
// ("ComSpec", "Path"); DOS kept them upper-cased, and the run looks them up
// as DOS spelt them.
Environment ProgramEnvironment() {
  Environment environment;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) {
    return environment;
  }
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    std::string text(entry);
    // A leading "=" belongs to the name, as in the per-drive directories
    // ("=C:=C:\NODE").
    std::size_t name_end = std::min(text.find('=', 1), text.size());
    for (std::size_t i = 0; i < name_end; ++i) {
      if (text[i] >= 'a' && text[i] <= 'z') {
        text[i] = static_cast<char>(text[i] - 'a' + 'A');
      }
    }
    environment.push_back(std::move(text));
  }
  FreeEnvironmentStringsA(block);
  return environment;
}
