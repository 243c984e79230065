/*
 * Fills a fixed number of slots with the paths found in AREAS.BBS and counts the rest. The paths
 * are packed without separators, so the end offsets alone tell where one stops and the next
 * starts.
 */
#include "run/area_list.h"

#include <stdexcept>

#include "dos/area_rules.h"

std::string_view AreaList::Area(int slot) const {
  if (slot < 1 || slot > AreaCount()) {
    throw std::out_of_range("area slot " + std::to_string(slot));
  }
  auto index = static_cast<std::size_t>(slot - 1);
  // With "C:\A" and "C:\BB" stored, ends_ holds 4 and 9: slot 2 begins at 4 and is 5 long.
  std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(paths_).substr(begin, ends_[index] - begin);
}

std::string AreaList::PastTableLine() const {
  // English ordinals: 101st, 102nd, 103rd, but 111th to 113th.
  std::string_view suffix = "th";
  if (int tens = slots_ % 100; tens < 11 || tens > 13) {
    switch (slots_ % 10) {
      case 1:
        suffix = "st";
        break;
      case 2:
        suffix = "nd";
        break;
      case 3:
        suffix = "rd";
        break;
      default:
        break;
    }
  }
  return "Areas past the " + std::to_string(slots_) + std::string(suffix) +
         " not swept: " + std::to_string(past_table_count_);
}

void AreaList::Add(std::string_view path) {
  if (AreaCount() == slots_) {
    ++past_table_count_;
    return;
  }
  paths_.append(path);
  ends_.push_back(paths_.size());
}

void CollectAreas(TextInput& input, AreaList& areas) {
  input.OpenTextForInput(1, "AREAS.BBS", Site::kAreasOpen);
  while (!input.EndOfFile(1, Site::kAreasEndTest)) {
    // Each path is added as soon as it is read, so those before an error stay in `areas`.
    if (auto path = AreaPath(input.ReadItem(1, Site::kAreasRead))) {
      areas.Add(*path);
    }
  }
  input.Close(1, Site::kAreasClose);
}
