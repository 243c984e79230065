/*
 * Cuts the path out of an area list item and tests paths by plain character checks, with no state
 * kept between calls. The path returned is a view into the item, so it must not outlive that text.
 */
#include "dos/area_rules.h"

#include <algorithm>

#include "dos/ascii_case.h"

std::optional<std::string_view> AreaPath(std::string_view item) {
  // This search covers the whole item, while the ones below see only the window.
  if (item.find(":\\", 1) == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view window = item.substr(0, kAreaWindow);
  std::size_t space = window.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  // npos is the largest size_t, so without a tab the minimum is the space.
  std::size_t end = std::min(space, window.find('\t'));
  return window.substr(0, end);
}

bool StartsAtDriveRoot(std::string_view path) {
  return path.size() >= 3 && AsciiUpper(path[0]) >= 'A' && AsciiUpper(path[0]) <= 'Z' &&
         path[1] == ':' && path[2] == '\\';
}

bool IsSafeAreaPath(std::string_view path) {
  for (char c : path) {
    // As unsigned, bytes from 128 up do not turn negative and pass for control characters.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 ||
        std::string_view("\"%&*+,;<=>?^|").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}
