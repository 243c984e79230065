/*
 * Checks how the bytes of BSWP.CFG become the four settings, which error ends a bad file and at
 * which read, and which texts are accepted as a table size. The file tests put bytes into a fake
 * file system and read them through a real TextInput, so the item rules of the reader are under
 * test along with ReadConfiguration. Each case builds its own fakes, so no open file or error
 * state passes from one to the next.
 */
#include "run/config.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "fakes/fake_files.h"

namespace {

// An unquoted comma ends an item just as a line end does, so PURGE /K,30 is cut to PURGE /K unless
// it stands in quotes. Leading blanks are dropped, but a leading tab and trailing blanks are kept.
TEST(ConfigTest, TheFourItemsOfTheFile) {
  struct Case {
    std::string bytes;
    RunConfig config;
  } cases[] = {
      {"C:\\NODE\r\necho quiet\r\necho pre\r\nPURGE /K\r\nignored\r\n",
       {"C:\\NODE", "echo quiet", "echo pre", "PURGE /K"}},
      {"C:\\NODE\\\r\nA\r\nB\r\nPURGE /K,30\r\n", {"C:\\NODE\\", "A", "B", "PURGE /K"}},
      {"C:\\NODE\r\nA\r\nB\r\n\"PURGE /K,30\"\r\n", {"C:\\NODE", "A", "B", "PURGE /K,30"}},
      {"  C:\\NODE\r\n\tA\r\nB  \r\nC\r\n", {"C:\\NODE", "\tA", "B  ", "C"}},
      {"\r\n\r\n\r\n\r\n", {"", "", "", ""}},
      {"C:\\NODE,A,B,C,", {"C:\\NODE", "A", "B", "C"}},
      {"C:\\NODE\nA\nB\nC\n", {"C:\\NODE", "A", "B", "C"}},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    ErrorState errors;
    TextInput input(files, errors);
    files.Add("BSWP.CFG", c.bytes);
    RunConfig config = ReadConfiguration(input);
    EXPECT_EQ(config.TemplateDir, c.config.TemplateDir) << c.bytes;
    EXPECT_EQ(config.QuietPreCommand, c.config.QuietPreCommand) << c.bytes;
    EXPECT_EQ(config.PreCommand, c.config.PreCommand) << c.bytes;
    EXPECT_EQ(config.CleanCommand, c.config.CleanCommand) << c.bytes;
    EXPECT_EQ(files.OpenCount(), 0U) << c.bytes;
    // File number 1 is free for the area list.
    input.OpenForInput(1, "BSWP.CFG", Site::kAreasOpen);
  }
}

// The fourth item needs something after it to end it: PURGE at the very end of the file raises 62,
// whereas a bare comma after the last item is enough in the test above.
TEST(ConfigTest, FilesThatEndTheRun) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;
    int number;
    Site site;
  } cases[] = {
      {"missing", std::nullopt, 53, Site::kConfigOpen},
      {"empty", "", 62, Site::kConfigRead1},
      {"one line", "C:\\NODE\r\n", 62, Site::kConfigRead2},
      {"three lines", "C:\\NODE\r\nA\r\nB\r\n", 62, Site::kConfigRead4},
      {"no last line end", "C:\\NODE\r\nA\r\nB\r\nPURGE", 62, Site::kConfigRead4},
      {"spaces after three lines", "C:\\NODE\r\nA\r\nB\r\n   ", 62, Site::kConfigRead4},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    ErrorState errors;
    TextInput input(files, errors);
    if (c.bytes) {
      files.Add("BSWP.CFG", *c.bytes);
    }
    try {
      ReadConfiguration(input);
      // Without this a read that returned normally would pass the case, since the other checks
      // stand in the handler.
      ADD_FAILURE() << c.what << ": read";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number, c.number) << c.what;
      EXPECT_EQ(e.location, static_cast<std::int32_t>(c.site)) << c.what;
    }
  }
}

TEST(ConfigTest, AReadFaultIsReportedAtTheFirstRead) {
  FakeFiles files;
  ErrorState errors;
  TextInput input(files, errors);
  // The first item fills offsets 0 to 129, so the fault set from offset 128 on is met before that
  // item is complete.
  files.Add("BSWP.CFG", std::string(130, 'X') + "\r\nA\r\nB\r\nC\r\n");
  files.FaultsOf("BSWP.CFG").read = CallResult::Device(DeviceCode::kReadFault);
  files.FaultsOf("BSWP.CFG").read_from = 128;
  try {
    ReadConfiguration(input);
    ADD_FAILURE() << "read";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, 72);
    EXPECT_EQ(e.location, static_cast<std::int32_t>(Site::kConfigRead1));
  }
}

// The signed and padded forms hold numbers that would do by themselves; "+100" and " 100" are
// refused for the extra character alone, while the leading zero of "0100" is accepted.
TEST(ConfigTest, TheAreaTableSize) {
  struct Case {
    std::optional<std::string_view> value;
    std::optional<int> size;
  } cases[] = {
      {std::nullopt, 100},
      {"", 100},
      {"100", 100},
      {"0100", 100},
      {"100000", 100000},
      {"0", std::numeric_limits<int>::max()},
      {"000", std::numeric_limits<int>::max()},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"99", std::nullopt},
      {"1", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"+100", std::nullopt},
      {" 100", std::nullopt},
      {"100 ", std::nullopt},
      {"1e3", std::nullopt},
      {"0x100", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaTableSize(c.value), c.size) << c.value.value_or("(unset)");
  }
}

}  // namespace
