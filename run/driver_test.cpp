#include "run/driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/fake_display.h"
#include "testing/fake_files.h"

namespace {

std::string Row(const Grid& grid, int row) {
  std::string text;
  for (int column = 1; column <= grid.width; ++column) {
    text += static_cast<char>(grid.At(row, column).ch);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(DriverTest, TheConfigurationAndTheAreaListEndTheRunAtTheirSites) {
  const std::string config = "C:\\NODE\r\necho quiet\r\necho pre\r\nPURGE /K\r\n";
  struct Case {
    const char* what;
    std::optional<std::string> bswp_cfg;
    std::optional<std::string> areas_bbs;
    std::optional<std::pair<int, Site>> error;
  } cases[] = {
      {"no BSWP.CFG", std::nullopt, "", std::pair{53, Site::kConfigOpen}},
      {"three lines", "A\r\nB\r\nC\r\n", "", std::pair{62, Site::kConfigRead4}},
      {"one line", "A\r\n", "", std::pair{62, Site::kConfigRead2}},
      {"no AREAS.BBS", config, std::nullopt, std::pair{53, Site::kAreasOpen}},
      {"last area line unended", config, "C:\\A A\r\nC:\\B B", std::pair{62, Site::kAreasRead}},
      {"both read", config, "C:\\A A\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDisplay display;
    FakeFiles files;
    ErrorState errors;
    Console console(display, errors);
    TextInput input(files, errors);
    if (c.bswp_cfg) {
      files.Add("BSWP.CFG", *c.bswp_cfg);
    }
    if (c.areas_bbs) {
      files.Add("AREAS.BBS", *c.areas_bbs);
    }
    try {
      RunSweep(console, input);
      EXPECT_FALSE(c.error);
      EXPECT_EQ(Row(console.grid(), 4), "All done.  Thanks for using Brimsweep.");
    } catch (const FatalError& e) {
      ASSERT_TRUE(c.error);
      EXPECT_EQ(e.number, c.error->first);
      EXPECT_EQ(e.location, static_cast<std::int32_t>(c.error->second));
      // Below the header, and before the closing lines.
      EXPECT_EQ(console.row(), 3);
      EXPECT_EQ(Row(console.grid(), 4), "");
    }
    input.CloseAll();
    EXPECT_EQ(files.OpenCount(), 0U);
  }
}

}  // namespace
