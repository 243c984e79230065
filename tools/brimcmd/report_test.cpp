/*
 * Compares the log text with exact strings, using plans built by hand so that no name lookup takes
 * part. Builtin and Program make steps of the two kinds that DescribeStep tells apart. Whole log
 * lines take their outcome as ready text, while the wording of outcomes and the quoting of words
 * have tests of their own.
 */
#include "tools/brimcmd/report.h"

#include <gtest/gtest.h>

#include "fakes/fixed_time.h"

namespace {

using std::chrono::milliseconds;

// Leaves the program empty, which makes DescribeStep show the word and the paths. An empty word
// without paths stands for a command with no words.
Step Builtin(std::string word, std::vector<std::string> paths,
             std::vector<Redirection> redirections = {}) {
  Step step;
  step.word = std::move(word);
  step.paths = std::move(paths);
  step.redirections = std::move(redirections);
  return step;
}

Step Program(std::string program, std::vector<std::string> arguments,
             std::vector<Redirection> redirections = {}) {
  Step step;
  // Copied before the arguments are moved away below; the list must hold at least the command
  // word.
  step.word = arguments.front();
  step.program = std::move(program);
  step.arguments = std::move(arguments);
  step.redirections = std::move(redirections);
  return step;
}

TEST(ReportTest, LogLines) {
  // With a word but no program or paths, this step shows as the bare word. Its failure does not
  // appear in the plan's text and reaches the log line only through the outcome.
  Step not_found;
  not_found.word = "PURGE";
  not_found.failure = Refusal("Bad command or file name", "PURGE");
  // The expected text holds the three middle fields, joined by tabs. Backslashes are doubled once
  // by C++ and once by the log, so four of them in that string stand for one in the command line.
  // The broken line has no steps, so its plan field is empty and two tabs meet.
  struct Case {
    std::string name;
    std::string line;
    Plan plan;
    std::string outcome;
    std::string logged;
  } cases[] = {
      {"a built-in with its host paths",
       "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul",
       {{},
        {Builtin("Copy", {"/srv/node/bswp.dat", "/srv/node/msgs/tech/Lastread"},
                 {{">", "nul", "/dev/null", "/dev"}})},
        {}},
       "exit 0",
       "Copy C:\\\\NODE\\\\BSWP.DAT C:\\\\MSGS\\\\TECH\\\\Lastread >nul\t"
       "Copy /srv/node/bswp.dat /srv/node/msgs/tech/Lastread >/dev/null\texit 0"},
      {"a pipe of programs, quoted where need be, its arguments after the name",
       "LIST \"a b\" | SORT >>C:\\OUT",
       {{},
        {Program("/usr/bin/list", {"LIST", "a b", ""}),
         Program("/usr/bin/sort", {"SORT"}, {{">>", "C:\\OUT", "/srv/out file", "/srv"}})},
        {}},
       "exit 3",
       "LIST \"a b\" | SORT >>C:\\\\OUT\t"
       "/usr/bin/list \"a b\" \"\" | /usr/bin/sort \">>/srv/out file\"\texit 3"},
      {"case choices",
       "Copy A C:\\MSGS\\TECH\\Lastread",
       {{},
        {Builtin("Copy", {"/a", "/m/tech/Lastread"})},
        {{"/m/tech/Lastread", {"LASTREAD", "lastread"}}}},
       "dry run",
       "Copy A C:\\\\MSGS\\\\TECH\\\\Lastread\tCopy /a /m/tech/Lastread "
       "[case: /m/tech/Lastread over LASTREAD, lastread]\tdry run"},
      {"empty and not found",
       " >nul | PURGE\tX\r",
       {{}, {Builtin("", {}, {{">", "nul", "/dev/null", "/dev"}}), not_found}, {}},
       "exit 1: Bad command or file name - PURGE",
       " >nul | PURGE\\tX\\r\t(empty) >/dev/null | PURGE\texit 1: Bad command or file name - "
       "PURGE"},
      {"a broken line",
       "|",
       {Refusal("The syntax of the command is incorrect."), {}, {}},
       "exit 1",
       "|\t\texit 1"},
      // Escaped as every log escapes a field: a backslash doubled, a C1
      // control byte as hex.
      {"a quote and control characters",
       "ECHO \"\x1b\xc2\x85",
       {{}, {Builtin("ECHO", {"C:\\tech"})}, {}},
       "exit 0",
       "ECHO \"\\x1B\\xC2\\x85\tECHO C:\\\\tech\texit 0"},
  };
  for (const Case& c : cases) {
    // Start time and duration are the same in each case, so they are added here: 1234 milliseconds
    // must come out as 1.234s.
    EXPECT_EQ(FormatLogLine(FixedTime(2026, 12, 22, 4, 15, 3), c.line, c.plan, c.outcome,
                            milliseconds(1234)),
              "2026-12-22 04:15:03\t" + c.logged + "\t1.234s\n")
        << c.name;
  }
}

// A dry run can carry failures too, listed after its own wording. The refusal without a host path
// keeps the name as written, while the failed open shows /x in place of x. The text for ENOENT
// comes from strerror, so the last case relies on the C library's English message.
TEST(ReportTest, OutcomesSayWhatFailedWithTheHostPaths) {
  struct Case {
    std::optional<int> status;
    std::vector<Failure> failures;
    std::string outcome;
  } cases[] = {
      {0, {}, "exit 0"},
      {std::nullopt, {}, "dry run"},
      {1,
       {Refusal("Access denied", "C:\\MSGS\\TECH\\Lastread", "/srv/node/msgs/tech/Lastread")},
       "exit 1: Access denied - /srv/node/msgs/tech/Lastread"},
      {std::nullopt,
       {Refusal("File not found", "C:\\NODE\\NONE.DAT"),
        HostError("Cannot open", "x", "/x", ENOENT)},
       "dry run: File not found - C:\\NODE\\NONE.DAT; Cannot open /x: No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeOutcome(c.status, c.failures), c.outcome);
  }
}

// A backslash alone does not call for quotes, so C:\X stays as it is. Once a blank or a quote
// forces them, backslashes inside are doubled as well, as the last case shows.
TEST(ReportTest, LogWords) {
  struct Case {
    std::string word, logged;
  } cases[] = {
      {"/srv/node/x", "/srv/node/x"},
      {"C:\\X", "C:\\X"},
      {"a b", "\"a b\""},
      {"", "\"\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogWord(c.word), c.logged) << c.word;
  }
}

}  // namespace
