/*
 * Turns BSWP.CFG and a table size given as text into the values a run works with; an error in
 * reading the file passes to the caller as it was raised, while a refused size comes back as
 * nullopt.
 */
#include "run/config.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "run/area_list.h"

RunConfig ReadConfiguration(TextInput& input) {
  input.OpenTextForInput(1, "BSWP.CFG", Site::kConfigOpen);
  RunConfig config;
  config.TemplateDir = input.ReadItem(1, Site::kConfigRead1);
  config.QuietPreCommand = input.ReadItem(1, Site::kConfigRead2);
  config.PreCommand = input.ReadItem(1, Site::kConfigRead3);
  config.CleanCommand = input.ReadItem(1, Site::kConfigRead4);
  input.Close(1, Site::kConfigClose);
  return config;
}

std::optional<int> AreaTableSize(std::optional<std::string_view> value) {
  if (!value || value->empty()) {
    return AreaList::kDefaultSlots;
  }
  // Digits only: from_chars alone would take a sign.
  if (!std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int size = 0;
  if (std::from_chars(value->data(), value->data() + value->size(), size).ec != std::errc()) {
    return std::nullopt;
  }
  // Comes before the lower bound, which would refuse 0: "000" gives the largest int here, while
  // "99" goes on to be refused.
  if (size == 0) {
    return std::numeric_limits<int>::max();
  }
  if (size < AreaList::kDefaultSlots) {
    return std::nullopt;
  }
  return size;
}
