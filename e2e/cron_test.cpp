// Brimsweep with no terminal, as cron runs it: what the operator would have
// seen and must not miss reaches standard error; the exit code stays 0.
#include <gtest/gtest.h>

#include "e2e/node_fixture.h"

namespace {

using CronTest = NodeTest;

constexpr const char* kConfig = "C:\r\nREM\r\nREM\r\nREM\r\n";

TEST_F(CronTest, WhatTheOperatorMustNotMissGoesToStandardError) {
  std::string past_table;
  for (int i = 1; i <= 103; ++i) {
    past_table += "C:\\ ROOT\r\n";
  }
  struct Case {
    std::string name;
    const char* config;
    std::string areas;
    std::string standard_error;
  } cases[] = {
      {"no configuration", nullptr, "", "brimsweep: Error 53  at pgm-ctr: 200 \n"},
      {"an area list of host paths", kConfig, "/srv/msgs/bad BAD\n/srv/msgs/tech TECH\n",
       "brimsweep: AREAS.BBS holds no area from the third on, so none is swept (areas: 0)\n"},
      {"two areas", kConfig, "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\n",
       "brimsweep: AREAS.BBS holds no area from the third on, so none is swept (areas: 2)\n"},
      {"an area list that ends early", kConfig, "C:\\A A\r\nC:\\B B",
       "brimsweep: Error 62  at pgm-ctr: 420 \n"},
      {"areas whose directories are all missing", kConfig,
       "C:\\A A\r\nC:\\B B\r\nC:\\C C\r\nQ:\\D D\r\n",
       "brimsweep: AREAS.BBS names areas from the third on, but not one of their directories "
       "exists (areas: 2; drives: C:=" +
           node_.string() + ")\n"},
      {"one area directory there", kConfig, "C:\\A A\r\nC:\\B B\r\nC:\\C C\r\nC:\\ ROOT\r\n", ""},
      {"areas past the table", kConfig, past_table,
       "brimsweep: Areas past the 100th not swept: 3\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Host("bswp.cfg"));
    if (c.config != nullptr) {
      Write("bswp.cfg", c.config);
    }
    Write("areas.bbs", c.areas);
    DetachedRun run = RunBrimsweepDetached();
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.standard_output, "") << c.name;
    EXPECT_EQ(run.standard_error, c.standard_error) << c.name;
  }
}

}  // namespace
