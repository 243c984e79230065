/*
 * Checks the exact text logged for a traced command line and how the trace gets filled in. Two
 * table-driven tests feed hand-built traces to FormatLogLine and single words to LogWord. The last
 * test calls the Trace functions directly, first with a null trace and then with a real one, where
 * TraceCommand has to come before the words and redirections that belong to it.
 */
#include "tools/brimcmd/trace.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

// std::tm counts years from 1900 and months from 0, so 126 and 11 give the 2026-12 expected below.
std::tm Started() {
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 22;
  when.tm_hour = 4;
  when.tm_min = 15;
  when.tm_sec = 3;
  return when;
}

TEST(TraceTest, LogLines) {
  struct Case {
    std::string name;
    std::string line;
    LineTrace trace;
    // An empty status is logged as "dry run", a set one as "exit" and its number.
    std::optional<int> status;
    // Tabs separate the log fields, so a tab within the typed line has to appear escaped as \t.
    std::string logged;
  } cases[] = {
      {"a built-in with its host paths",
       "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul",
       {{{{"Copy", "/srv/node/bswp.dat", "/srv/node/msgs/tech/Lastread"}, {">/dev/null"}}}, {}},
       0,
       "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul\t"
       "Copy /srv/node/bswp.dat /srv/node/msgs/tech/Lastread >/dev/null\texit 0"},
      {"a pipe of programs, quoted where need be",
       "LIST \"a b\" | SORT >>C:\\OUT",
       {{{{"/usr/bin/list", "a b", ""}, {}}, {{"/usr/bin/sort"}, {">>/srv/out file"}}}, {}},
       3,
       "LIST \"a b\" | SORT >>C:\\OUT\t"
       "/usr/bin/list \"a b\" \"\" | /usr/bin/sort \">>/srv/out file\"\texit 3"},
      {"case choices",
       "Copy A C:\\MSGS\\TECH\\Lastread",
       {{{{"Copy", "/a", "/m/tech/Lastread"}, {}}},
        {{"/m/tech/Lastread", {"LASTREAD", "lastread"}}}},
       std::nullopt,
       "Copy A C:\\MSGS\\TECH\\Lastread\tCopy /a /m/tech/Lastread "
       "[case: /m/tech/Lastread over LASTREAD, lastread]\tdry run"},
      {"empty and not found",
       " >nul | PURGE\tX\r",
       {{{{}, {">/dev/null"}}, {{"PURGE"}, {}, true}}, {}},
       1,
       " >nul | PURGE\\tX\\r\t(empty) >/dev/null | PURGE (not found)\texit 1"},
      {"a quote and a control character",
       "ECHO \"\x1b",
       {{{{"ECHO"}, {}}}, {}},
       0,
       "ECHO \"\\x1B\tECHO\texit 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLogLine(Started(), c.line, c.trace, c.status, milliseconds(1234)),
              "2026-12-22 04:15:03\t" + c.logged + "\t1.234s\n")
        << c.name;
  }
}

// A backslash alone forces no quotes, so C:\X stays unchanged; inside a quoted word, backslashes
// and quotes are escaped.
TEST(TraceTest, LogWords) {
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

TEST(TraceTest, NothingIsNotedWithoutATrace) {
  TraceCommand(nullptr);
  TraceWord(nullptr, "x");
  TraceRedirection(nullptr, ">", "x");
  TraceNotFound(nullptr);
  EXPECT_EQ(CaseChoicesOf(nullptr), nullptr);

  LineTrace trace;
  // With no command started yet, this word is dropped, so the trace ends up with one command
  // holding just /bin/x.
  TraceWord(&trace, "before any command");
  TraceCommand(&trace);
  TraceWord(&trace, "/bin/x");
  TraceRedirection(&trace, "<", "/in");
  TraceNotFound(&trace);
  EXPECT_EQ(trace.commands, (std::vector<TracedCommand>{{{"/bin/x"}, {"</in"}, true}}));
  EXPECT_EQ(CaseChoicesOf(&trace), &trace.case_choices);
}

}  // namespace
