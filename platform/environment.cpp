/*
 * Looks variables up by scanning the entries from the front.
 */
#include "platform/environment.h"

std::optional<std::string_view> EnvironmentValue(const Environment& environment,
                                                 std::string_view name) {
  for (std::string_view entry : environment) {
    // The size test keeps the index in range; the '=' test keeps PATH from matching "PATHEXT=x".
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        SameEnvironmentName(entry.substr(0, name.size()), name)) {
      // The view points into `environment`, which must outlive it.
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::string_view EnvironmentValueOrEmpty(const Environment& environment, std::string_view name) {
  return EnvironmentValue(environment, name).value_or("");
}
