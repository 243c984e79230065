/*
 * Runs CollectAreas over AREAS.BBS texts held in fake files and checks the stored paths, the count
 * past the table and the error raised. Other tests fill or size an AreaList directly, without a
 * file.
 */
#include "run/area_list.h"

#include <gtest/gtest.h>

#include "fakes/fake_files.h"

namespace {

// Both members can be filled at once: the paths read before an error are kept beside it.
struct Collected {
  AreaList areas;
  std::string error;
};

Collected Collect(const std::optional<std::string>& bytes, int slots = AreaList::kDefaultSlots) {
  FakeFiles files;
  ErrorState errors;
  TextInput input(files, errors);
  // A nullopt leaves the file missing, which gives error 53; an empty string makes a file that is
  // there but holds no items.
  if (bytes) {
    files.Add("AREAS.BBS", *bytes);
  }
  Collected collected{AreaList(slots), ""};
  try {
    CollectAreas(input, collected.areas);
  } catch (const FatalError& e) {
    collected.error = std::to_string(e.number) + " at " + std::to_string(e.location);
  }
  // Only a run that reached its end is held to having closed the file, since an error leaves
  // CollectAreas before its Close.
  if (collected.error.empty()) {
    EXPECT_EQ(files.OpenCount(), 0U);
  }
  return collected;
}

std::vector<std::string> Paths(const AreaList& areas) {
  std::vector<std::string> paths;
  for (int slot = 1; slot <= areas.AreaCount(); ++slot) {
    paths.emplace_back(areas.Area(slot));
  }
  return paths;
}

TEST(AreaListTest, CollectsTheAreasOfTheFile) {
  // The first line splits at its comma into two items, neither of them a path. In the second text
  // the quotes keep the comma inside one item, which still yields only C:\C. The last two texts
  // end without a line end or after blanks, so they raise 62 with the first path kept.
  struct Case {
    std::optional<std::string> bytes;
    std::vector<std::string> paths;
    std::string error;
  } cases[] = {
      {"My Node, Somewhere\r\n"
       "C:\\MAIL\\NETMAIL NETMAIL\r\n"
       "C:\\MAIL\\BAD BAD\r\n"
       "; a comment\r\n"
       "\r\n"
       "C:\\MSGS\\TECH\tTECH 2:250/1\r\n",
       {"C:\\MAIL\\NETMAIL", "C:\\MAIL\\BAD", "C:\\MSGS\\TECH"},
       ""},
      {"C:\\A A,C:\\B B\r\n\"C:\\C C,X\"\r\n", {"C:\\A", "C:\\B", "C:\\C"}, ""},
      {"", {}, ""},
      {"\x1a", {}, ""},
      {"no areas here\r\n", {}, ""},
      {std::nullopt, {}, "53 at 400"},
      {"C:\\A A\r\nC:\\B B", {"C:\\A"}, "62 at 420"},
      {"C:\\A A\r\n  ", {"C:\\A"}, "62 at 420"},
  };
  for (const Case& c : cases) {
    Collected collected = Collect(c.bytes);
    EXPECT_EQ(Paths(collected.areas), c.paths) << c.bytes.value_or("(missing)");
    EXPECT_EQ(collected.error, c.error) << c.bytes.value_or("(missing)");
  }
}

TEST(AreaListTest, AreasPastTheHundredthAreCountedNotStored) {
  std::string bytes;
  for (int i = 1; i <= 105; ++i) {
    bytes += "C:\\MSGS\\A" + std::to_string(i) + " TAG\r\n";
  }
  // The list is read to its end, so a fault after the 100th still counts.
  Collected collected = Collect(bytes + "C:\\MSGS\\LAST");
  // The last item has no line end, so reading it raises the error before its path is added: 105
  // whole items leave 5 past the 100 slots, not 6.
  EXPECT_EQ(collected.error, "62 at 420");
  EXPECT_EQ(collected.areas.AreaCount(), 100);
  EXPECT_EQ(collected.areas.PastTableCount(), 5);
  EXPECT_EQ(collected.areas.Area(1), "C:\\MSGS\\A1");
  EXPECT_EQ(collected.areas.Area(100), "C:\\MSGS\\A100");
  EXPECT_THROW(collected.areas.Area(101), std::out_of_range);
  EXPECT_THROW(collected.areas.Area(0), std::out_of_range);

  collected = Collect(bytes);
  EXPECT_EQ(collected.error, "");
  EXPECT_EQ(collected.areas.PastTableCount(), 5);
}

TEST(AreaListTest, ALargerTableStoresEveryAreaInItsSlot) {
  std::string bytes;
  for (int i = 1; i <= 1005; ++i) {
    bytes += "C:\\MSGS\\A" + std::to_string(i) + " TAG\r\n";
  }
  Collected collected = Collect(bytes, 1000);
  EXPECT_EQ(collected.error, "");
  ASSERT_EQ(collected.areas.AreaCount(), 1000);
  for (int slot = 1; slot <= 1000; ++slot) {
    // A wrong offset at one slot would shift the text here, so every slot is compared, not just
    // the first and last.
    ASSERT_EQ(collected.areas.Area(slot), "C:\\MSGS\\A" + std::to_string(slot));
  }
  EXPECT_EQ(collected.areas.PastTableCount(), 5);
  EXPECT_EQ(collected.areas.PastTableLine(), "Areas past the 1000th not swept: 5");
  EXPECT_THROW(collected.areas.Area(1001), std::out_of_range);

  // Empty paths take a slot of their own too.
  AreaList areas(200);
  // The ends become 4, 4 and 8, so slot 2 begins and ends at 4.
  areas.Add("C:\\A");
  areas.Add("");
  areas.Add("C:\\B");
  EXPECT_EQ(Paths(areas), (std::vector<std::string>{"C:\\A", "", "C:\\B"}));
}

TEST(AreaListTest, ThePastTableLineNamesTheLastSlot) {
  struct Case {
    int slots;
    std::string_view ordinal;
  } cases[] = {
      {100, "100th"}, {101, "101st"},   {102, "102nd"},     {103, "103rd"},
      {104, "104th"}, {111, "111th"},   {112, "112th"},     {113, "113th"},
      {121, "121st"}, {1002, "1002nd"}, {10013, "10013th"}, {2147483647, "2147483647th"},
  };
  for (const Case& c : cases) {
    // The list stays empty, so the count in the line is 0 and only the ordinal varies.
    AreaList areas(c.slots);
    EXPECT_EQ(areas.PastTableLine(), "Areas past the " + std::string(c.ordinal) + " not swept: 0");
  }
}

}  // namespace
