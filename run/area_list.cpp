#include "run/area_list.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A path always lies before a space within this many characters.
constexpr std::size_t kWindow = 45;

}  // namespace

const std::string& AreaList::Area(int slot) const {
  if (slot < 1 || slot > area_count_) {
    throw std::out_of_range("area slot " + std::to_string(slot));
  }
  return slots_[static_cast<std::size_t>(slot - 1)];
}

void AreaList::Add(std::string_view path) {
  if (area_count_ == kSlots) {
    ++past_table_count_;
    return;
  }
  slots_[static_cast<std::size_t>(area_count_)] = path;
  ++area_count_;
}

std::optional<std::string_view> AreaPath(std::string_view item) {
  if (item.find(":\\", 1) == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view window = item.substr(0, kWindow);
  std::size_t space = window.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t end = std::min(space, window.find('\t'));
  return window.substr(0, end);
}

void CollectAreas(TextInput& input, AreaList& areas) {
  input.OpenTextForInput(1, "AREAS.BBS", Site::kAreasOpen);
  while (!input.EndOfFile(1, Site::kAreasEndTest)) {
    if (auto path = AreaPath(input.ReadItem(1, Site::kAreasRead))) {
      areas.Add(*path);
    }
  }
  input.Close(1, Site::kAreasClose);
}
