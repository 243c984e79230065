#include "run/area_list.h"

#include <stdexcept>

#include "dos/area_rules.h"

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

void CollectAreas(TextInput& input, AreaList& areas) {
  input.OpenForInput(1, "AREAS.BBS", Site::kAreasOpen);
  while (!input.EndOfFile(1, Site::kAreasEndTest)) {
    if (auto path = AreaPath(input.ReadItem(1, Site::kAreasRead))) {
      areas.Add(*path);
    }
  }
  input.Close(1, Site::kAreasClose);
}
