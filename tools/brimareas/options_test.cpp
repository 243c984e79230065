#include "tools/brimareas/options.h"

#include <gtest/gtest.h>

namespace {

TEST(BrimareasOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string_view> args;
    std::string input, output;
    std::optional<std::string> netmail, bad;
    bool help;
  } cases[] = {
      {{}, "-", "-", std::nullopt, std::nullopt, false},
      {{"in"}, "in", "-", std::nullopt, std::nullopt, false},
      {{"-", "AREAS.BBS"}, "-", "AREAS.BBS", std::nullopt, std::nullopt, false},
      {{"-n", "/n", "--bad", "/b", "in", "out"}, "in", "out", "/n", "/b", false},
      {{"--netmail=/n", "in", "-b", "/b"}, "in", "-", "/n", "/b", false},
      {{"-b", "/b1", "--bad=/b2"}, "-", "-", std::nullopt, "/b2", false},
      {{"--", "-n", "--help"}, "-n", "--help", std::nullopt, std::nullopt, false},
      {{"in", "--help"}, "in", "-", std::nullopt, std::nullopt, true},
      {{"-h"}, "-", "-", std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = ParseAreasOptions(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->input, c.input);
    EXPECT_EQ(parsed.options->output, c.output);
    EXPECT_EQ(parsed.options->front.netmail, c.netmail);
    EXPECT_EQ(parsed.options->front.bad, c.bad);
    EXPECT_EQ(parsed.options->help, c.help);
  }
}

TEST(BrimareasOptionsTest, CommandLinesThatMakeNoSense) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  } cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"--netmails=/n"}, "unknown option --netmails=/n"},
      {{"-n"}, "option -n needs a directory"},
      {{"--bad="}, "option --bad needs a directory"},
      {{"a", "b", "c"}, "too many operands: c"},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = ParseAreasOptions(c.args);
    EXPECT_FALSE(parsed.options) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
