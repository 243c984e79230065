/*
 * Checks ParseAreasOptions by tables of command lines: those that are accepted, with the fields
 * they set, and those that are refused, with the exact message. Because each test calls the parser
 * many times in one process, the tests also show that nothing getopt remembers from one call
 * reaches the next.
 */
#include "tools/brimareas/options.h"

#include <gtest/gtest.h>

namespace {

TEST(BrimareasOptionsTest, CommandLines) {
  // Fields a command line does not mention are expected at their defaults, "-" for the files and
  // nothing for the directories. Among the less obvious rows, "--" turns "-n" and "--help" into
  // plain file names, "--net" is accepted as an unambiguous start of --netmail, "-bb" is -b with
  // the value "b", and a "-" after -n is its value and not an operand.
  struct Case {
    std::vector<std::string_view> args;
    std::string input, output;
    std::optional<std::string> netmail, bad;
    InfoRequest info;
  } cases[] = {
      {{}, "-", "-", std::nullopt, std::nullopt, InfoRequest::kNone},
      {{"in"}, "in", "-", std::nullopt, std::nullopt, InfoRequest::kNone},
      {{"-", "AREAS.BBS"}, "-", "AREAS.BBS", std::nullopt, std::nullopt, InfoRequest::kNone},
      {{"-n", "/n", "--bad", "/b", "in", "out"}, "in", "out", "/n", "/b", InfoRequest::kNone},
      {{"--netmail=/n", "in", "-b", "/b"}, "in", "-", "/n", "/b", InfoRequest::kNone},
      {{"-b", "/b1", "--bad=/b2"}, "-", "-", std::nullopt, "/b2", InfoRequest::kNone},
      {{"--", "-n", "--help"}, "-n", "--help", std::nullopt, std::nullopt, InfoRequest::kNone},
      {{"in", "--help"}, "in", "-", std::nullopt, std::nullopt, InfoRequest::kHelp},
      {{"-h"}, "-", "-", std::nullopt, std::nullopt, InfoRequest::kHelp},
      {{"--version"}, "-", "-", std::nullopt, std::nullopt, InfoRequest::kVersion},
      {{"--version", "--help"}, "-", "-", std::nullopt, std::nullopt, InfoRequest::kHelp},
      {{"-h", "--version"}, "-", "-", std::nullopt, std::nullopt, InfoRequest::kHelp},
      {{"--", "--version"}, "--version", "-", std::nullopt, std::nullopt, InfoRequest::kNone},
      // Values joined to their options, as getopt_long takes them.
      {{"-n/srv/net", "-b/srv/bad"}, "-", "-", "/srv/net", "/srv/bad", InfoRequest::kNone},
      {{"--net=/n", "-bb"}, "-", "-", "/n", "b", InfoRequest::kNone},
      {{"in", "-n", "-", "out"}, "in", "out", "-", std::nullopt, InfoRequest::kNone},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = ParseAreasOptions(c.args);
    // Stops the test here on a refusal, since the checks below look into the options.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->input, c.input);
    EXPECT_EQ(parsed.options->output, c.output);
    EXPECT_EQ(parsed.options->front.netmail, c.netmail);
    EXPECT_EQ(parsed.options->front.bad, c.bad);
    EXPECT_EQ(parsed.options->info, c.info);
  }
}

TEST(BrimareasOptionsTest, CrashmailAndSkip) {
  // The operand stands between options and the values come both joined and apart. Tags keep their
  // order and letter case, and the one operand is the output, not the input.
  ParsedOptions parsed =
      ParseAreasOptions({"--skip", "TECH", "--crashmail=/n/p", "AREAS.BBS", "--skip=chat"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->crashmail, "/n/p");
  EXPECT_EQ(parsed.options->skip, (std::vector<std::string>{"TECH", "chat"}));
  EXPECT_EQ(parsed.options->input, "-");
  EXPECT_EQ(parsed.options->output, "AREAS.BBS");
  // A second parse starts from nothing: neither the configuration nor the tags of the first may
  // show up.
  parsed = ParseAreasOptions({"in"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_FALSE(parsed.options->crashmail);
  EXPECT_TRUE(parsed.options->skip.empty());
}

TEST(BrimareasOptionsTest, CommandLinesThatMakeNoSense) {
  // The rows cover unknown options, missing or empty values and surplus operands. Short options
  // lacking a value are named by their long form, and of several surplus operands only the first
  // would be named.
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  } cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"--versions"}, "unknown option --versions"},
      {{"--netmails=/n"}, "unknown option --netmails=/n"},
      {{"-n"}, "option --netmail needs a directory"},
      {{"--bad="}, "option --bad needs a directory"},
      {{"-n", ""}, "option --netmail needs a directory"},
      {{"--skip"}, "option --skip needs a value"},
      {{"--crashmail"}, "option --crashmail needs a value"},
      {{"a", "b", "c"}, "too many operands: c"},
      {{"--crashmail", "p", "a", "b"}, "too many operands: b"},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = ParseAreasOptions(c.args);
    // The expected message is printed on failure to tell which row was wrongly accepted.
    EXPECT_FALSE(parsed.options) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
