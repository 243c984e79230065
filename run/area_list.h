#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/text_input.h"

/// The area directories of AREAS.BBS in file order, in slots 1 to the
/// table's size. Qualifying items past the last slot are counted, not stored.
/// The paths lie one after the other in one buffer, so that a large table
/// costs what its paths hold and little more.
class AreaList {
 public:
  /// The table's size unless the operator asks for another.
  static constexpr int kDefaultSlots = 100;

  /// An empty list of `slots` slots (1 or more).
  explicit AreaList(int slots = kDefaultSlots) : slots_(slots) {}

  /// The number of slots filled, 0 to the table's size; 0 for a new list.
  int AreaCount() const { return static_cast<int>(ends_.size()); }

  /// The path in `slot`, 1 to AreaCount(), valid until the next Add;
  /// std::out_of_range otherwise.
  std::string_view Area(int slot) const;

  /// How many qualifying items came after the last slot was filled.
  std::int64_t PastTableCount() const { return past_table_count_; }

  /// The line that counts the areas past the table, for example
  /// "Areas past the 100th not swept: 3".
  std::string PastTableLine() const;

  /// Stores `path` in the next slot, or counts it when every slot is full.
  void Add(std::string_view path);

 private:
  int slots_;
  /// Every stored path, one after the other.
  std::string paths_;
  /// Where the path of each filled slot ends in paths_.
  std::vector<std::size_t> ends_;
  std::int64_t past_table_count_ = 0;
};

/// Reads AREAS.BBS from the current directory under file number 1, to its
/// end, adding the path of every item that names one to `areas`, and closes
/// it (see AreaPath). Errors are raised at the area list's sites: 53 when the file is
/// missing, 62 when it ends inside an item or after trailing spaces.
void CollectAreas(TextInput& input, AreaList& areas);
