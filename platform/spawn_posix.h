#pragma once

#include <string>
#include <vector>

/// The texts as posix_spawn takes its arguments and environment: pointers to
/// each, then a null pointer. They point into `texts`, which must outlive them.
inline std::vector<char*> SpawnPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}
