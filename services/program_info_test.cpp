/*
 * Checks which command lines count as an information request and what text answers them. Nothing
 * is written to standard output: the tests call the reading and the text building directly.
 */
#include "services/program_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/version.h"

namespace {

InfoRequest Read(std::vector<const char*> arguments, bool slash_help) {
  arguments.insert(arguments.begin(), "program");
  return ReadInfoRequest(static_cast<int>(arguments.size()), arguments.data(), slash_help);
}

TEST(ProgramInfoTest, OnlyASoleExactOptionAsksForSomething) {
  struct Case {
    std::vector<const char*> arguments;
    bool slash_help;
    InfoRequest request;
  } cases[] = {
      {{}, true, InfoRequest::kNone},
      {{"--help"}, false, InfoRequest::kHelp},
      {{"--version"}, false, InfoRequest::kVersion},
      {{"/?"}, true, InfoRequest::kHelp},
      // "/?" is an argument like any other where it is not the habit.
      {{"/?"}, false, InfoRequest::kNone},
      // Nothing else is an option: no abbreviations, no case folding, no
      // second argument, no GNU "--help=".
      {{"-h"}, true, InfoRequest::kNone},
      {{"--HELP"}, true, InfoRequest::kNone},
      {{"--hel"}, true, InfoRequest::kNone},
      {{"--help="}, true, InfoRequest::kNone},
      {{"--help", "x"}, true, InfoRequest::kNone},
      {{"x", "--version"}, true, InfoRequest::kNone},
      {{"/C", "--help"}, true, InfoRequest::kNone},
      {{"/c"}, true, InfoRequest::kNone},
      {{""}, true, InfoRequest::kNone},
  };
  for (const Case& c : cases) {
    // Brackets around each argument make an empty one visible in a failure message, as "[]".
    std::string shown;
    for (const char* argument : c.arguments) {
      shown += std::string("[") + argument + "]";
    }
    EXPECT_EQ(Read(c.arguments, c.slash_help), c.request) << shown << " slash " << c.slash_help;
  }
}

// The help already ends in a line end, so the one added after it leaves a blank line before the
// version.
TEST(ProgramInfoTest, HelpEndsWithTheVersionLine) {
  ProgramInfo info{"brimtool", "Usage: brimtool\n", false};
  std::string version_line = "brimtool " BRIM_VERSION "\n";
  EXPECT_EQ(InfoText(info, InfoRequest::kVersion), version_line);
  EXPECT_EQ(InfoText(info, InfoRequest::kHelp), "Usage: brimtool\n\n" + version_line);
}

}  // namespace
