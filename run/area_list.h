#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/text_input.h"

/// The area directories of AREAS.BBS in file order, in slots 1 to 100.
/// Qualifying items past the last slot are counted, not stored.
class AreaList {
 public:
  static constexpr int kSlots = 100;

  /// The number of slots filled, 0 to 100; 0 for a new list.
  int AreaCount() const { return area_count_; }

  /// The path in `slot`, 1 to AreaCount(); std::out_of_range otherwise.
  const std::string& Area(int slot) const;

  /// How many qualifying items came after slot 100 was filled.
  std::int64_t PastTableCount() const { return past_table_count_; }

  /// Stores `path` in the next slot, or counts it when every slot is full.
  void Add(std::string_view path);

 private:
  std::array<std::string, kSlots> slots_;
  int area_count_ = 0;
  std::int64_t past_table_count_ = 0;
};

/// Reads AREAS.BBS from the current directory under file number 1, to its
/// end, adding the path of every item that names one to `areas`, and closes
/// it (see AreaPath). Errors are raised at the area list's sites: 53 when the file is
/// missing, 62 when it ends inside an item or after trailing spaces.
void CollectAreas(TextInput& input, AreaList& areas);
