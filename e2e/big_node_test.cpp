#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"
#include "run/clean_pass.h"
#include "run/driver.h"

namespace fs = std::filesystem;

namespace {

// A row of the screen as it reads: `text` and blanks to the end.
std::string Line(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

// A node of 300 areas, three times the table that a sweep holds unless told
// otherwise. Every seventh area has no 2.msg.
class BigNodeTest : public NodeTest {
 protected:
  static constexpr int kAreas = 300;
  static constexpr std::string_view kStale = "stale\r\n";
  static constexpr std::string_view kTemplate = "template\r\n";

  // The area's name on the disk, a001 to a300.
  static std::string Name(int area) {
    std::string digits = std::to_string(area);
    return "a" + std::string(3 - digits.size(), '0') + digits;
  }

  static bool Cleanable(int area) { return area > 2 && area % 7 != 0; }

  void SetUp() override {
    // The cleaning tool notes each area it was given.
    Write("bin/record.sh",
          "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + Host("calls.log").string() + "'\n");
    fs::permissions(Host("bin/record.sh"), fs::perms::owner_all, fs::perm_options::add);
    Write("bswp.cfg", "C:\r\nREM\r\nREM\r\nC:\\BIN\\RECORD.SH\r\n");
    Write("bswp.dat", std::string(kTemplate));
    std::string areas = "The Harbour hub, 2:250/1\r\n";
    for (int area = 1; area <= kAreas; ++area) {
      std::string upper = Name(area);
      upper[0] = 'A';
      areas += "C:\\MSGS\\" + upper + " TAG" + std::to_string(area) + " 2:250/1\r\n";
      Write("msgs/" + Name(area) + "/1.msg", "message\r\n");
      if (area % 7 != 0) {
        Write("msgs/" + Name(area) + "/2.msg", "message\r\n");
      }
      Write("msgs/" + Name(area) + "/lastread", std::string(kStale));
    }
    Write("areas.bbs", areas);
  }
};

TEST_F(BigNodeTest, NoLimitSweepsEveryAreaInOneRun) {
  TerminalRun run = RunBrimsweep({"BRIMSWEEP_AREAS=0"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");

  std::vector<std::string> cleaned;
  std::string calls;
  for (int area = 1; area <= kAreas; ++area) {
    std::string lastread = Read("msgs/" + Name(area) + "/lastread");
    EXPECT_EQ(lastread, Cleanable(area) ? kTemplate : kStale) << Name(area);
    if (Cleanable(area)) {
      std::string upper = Name(area);
      upper[0] = 'A';
      cleaned.push_back("C:\\MSGS\\" + upper);
      calls += Host("msgs/" + Name(area)).string() + "\n";
    }
  }
  EXPECT_EQ(Read("calls.log"), calls);

  // The header and the first lines scrolled away: the last 21 area lines
  // stand on rows 1 to 21, and no line counts areas past the table.
  ExpectScrolledSweepEnd(run.screen, cleaned);
}

TEST_F(BigNodeTest, ARefusedSizeStopsTheRunBeforeItReadsAnything) {
  Files before = Snapshot();
  TerminalRun run = RunBrimsweep({"BRIMSWEEP_AREAS=99"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  ExpectHeader(run.screen);
  EXPECT_EQ(run.screen.Row(3), Line(""));
  ExpectFatalReport(run.screen, 4, "Error 5  at pgm-ctr: 150 ");
  // Standard error, a file here, is not the screen's terminal.
  EXPECT_EQ(run.standard_error, "brimsweep: Error 5  at pgm-ctr: 150 \n");

  DetachedRun detached = RunBrimsweepDetached({"BRIMSWEEP_AREAS=abc"});
  EXPECT_EQ(detached.exit_code, 0);
  EXPECT_EQ(detached.standard_error, "brimsweep: Error 5  at pgm-ctr: 150 \n");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
