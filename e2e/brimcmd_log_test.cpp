// brimcmd's log (BRIMCMD_LOG) and dry run (BRIMCMD_DRY_RUN), alone and under
// a whole sweep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

class BrimcmdLogTest : public NodeTest {
 protected:
  void SetUp() override {
    Write("node/BSWP.DAT", "template\n");
    Write("msgs/tech/2.msg", "a message\n");
    // A reader's lastread beside the Lastread an earlier sweep made.
    Write("msgs/tech/Lastread", "the sweep's\n");
    Write("msgs/tech/lastread", "the reader's\n");
    Write("msgs/readonly/Lastread", "kept\n");
    fs::permissions(Host("msgs/readonly/Lastread"), fs::perms::owner_read);
    Write("bin/tool.sh", "#!/bin/sh\necho ran >>'" + Host("ran.txt").string() + "'\nexit 3\n");
    fs::permissions(Host("bin/tool.sh"), fs::perms::owner_all);
  }

  // brimcmd /C `line` in the node, with `environment` added to drive C: and
  // PATH.
  DetachedRun Line(const std::string& line, std::vector<std::string> environment) const {
    environment.insert(environment.end(),
                       {"DOS_DRIVE_C=" + Host("").string(), "PATH=/usr/bin:/bin"});
    return RunDetached({{BRIMCMD_PATH, "/C", line}, environment, Host("").string()});
  }

  std::string Path(std::string_view relative) const { return Host(relative).string(); }

  // The lines of `text`, each without its line end.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // Checks a log line: its time, then `middle` (line, what ran, outcome),
  // its backslashes doubled as the log writes them, then the time taken.
  static void ExpectLogLine(const std::string& logged, const std::string& middle) {
    static const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t(.*)\t\d+\.\d{3}s)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(logged, match, shape)) << logged;
    EXPECT_EQ(match[1].str(), std::regex_replace(middle, std::regex(R"(\\)"), R"(\\)"));
  }
};

// The lines a sweep hands the interpreter, and two more kinds.
struct LoggedLine {
  std::string line;
  int status;
  std::string what_ran;
  // What the outcome adds to "exit N" or "dry run": why it failed.
  std::string why{};
};

// `node` the node's host path.
std::vector<LoggedLine> SweepLines(const std::string& node) {
  return {
      {"C:\\BIN\\TOOL.SH /K C:\\MSGS\\TECH >nul", 3,
       node + "/bin/tool.sh /K " + node + "/msgs/tech >/dev/null"},
      {"Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul", 0,
       "Copy " + node + "/node/BSWP.DAT " + node + "/msgs/tech/Lastread >/dev/null [case: " + node +
           "/msgs/tech/Lastread over lastread]"},
      {"TYPE C:\\NODE\\BSWP.DAT | C:\\BIN\\TOOL.SH", 3,
       "TYPE " + node + "/node/BSWP.DAT | " + node + "/bin/tool.sh"},
      {"PURGE C:\\MSGS\\TECH", 1, "PURGE", ": Bad command or file name - PURGE"},
      // A failed reset says why, with the host path concerned.
      {"Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\READONLY\\Lastread >nul", 1,
       "Copy " + node + "/node/BSWP.DAT " + node + "/msgs/readonly/Lastread >/dev/null",
       ": Access denied - " + node + "/msgs/readonly/Lastread"},
      // The log stays where it was named.
      {"CD C:\\MSGS", 0, "CD " + node + "/msgs"},
  };
}

TEST_F(BrimcmdLogTest, EveryLineIsAppendedToTheLog) {
  std::vector<LoggedLine> lines = SweepLines(node_.string());
  for (const LoggedLine& l : lines) {
    DetachedRun run = Line(l.line, {"BRIMCMD_LOG=log.txt"});
    EXPECT_EQ(run.exit_code, l.status) << l.line;
  }
  std::vector<std::string> logged = Lines(Read("log.txt"));
  ASSERT_EQ(logged.size(), lines.size()) << Read("log.txt");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ExpectLogLine(logged[i], lines[i].line + "\t" + lines[i].what_ran + "\texit " +
                                 std::to_string(lines[i].status) + lines[i].why);
  }
  EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n");
  EXPECT_EQ(Read("msgs/tech/lastread"), "the reader's\n");
  EXPECT_EQ(Read("ran.txt"), "ran\nran\n");
}

TEST_F(BrimcmdLogTest, ADryRunResolvesEverythingAndChangesNothing) {
  Write("msgs/tech/3.msg", "another\n");
  Files before = Snapshot();
  std::vector<LoggedLine> lines = SweepLines(node_.string());
  lines.push_back({"DEL C:\\MSGS\\TECH\\3.MSG", 0, "DEL " + Path("msgs/tech/3.msg")});
  lines.push_back({"ECHO new >C:\\MSGS\\NEW.TXT", 0, "ECHO >" + Path("msgs/NEW.TXT")});
  lines.push_back(
      {"COPY C:\\NODE\\NONE.DAT C:\\X", 1, "COPY", ": File not found - C:\\NODE\\NONE.DAT"});
  for (const LoggedLine& l : lines) {
    // To standard error without a log, to the log with one.
    DetachedRun run = Line(l.line, {"BRIMCMD_DRY_RUN=1"});
    EXPECT_EQ(run.exit_code, l.status == 0 || l.status == 3 ? 0 : 1) << l.line;
    EXPECT_EQ(run.standard_output, "") << l.line;
    std::vector<std::string> told = Lines(run.standard_error);
    ASSERT_FALSE(told.empty()) << l.line;
    ExpectLogLine(told.back(), l.line + "\t" + l.what_ran + "\tdry run" + l.why);
    run = Line(l.line, {"BRIMCMD_DRY_RUN=1", "BRIMCMD_LOG=" + Path("plan.txt")});
    EXPECT_EQ(run.standard_error.find("dry run"), std::string::npos) << l.line;
  }
  EXPECT_EQ(Lines(Read("plan.txt")).size(), lines.size());
  fs::remove(Host("plan.txt"));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(BrimcmdLogTest, ASweepsPlanAndItsLog) {
  Write("bswp.cfg", "C:\\NODE\r\nREM quiet\r\nREM\r\nC:\\BIN\\TOOL.SH /K\r\n");
  Write("areas.bbs", "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\nC:\\MSGS\\TECH TECH\r\n");
  Files before = Snapshot();
  const std::string node = node_.string();
  std::vector<std::string> expected = {
      "REM quiet >nul\t(empty)",
      "REM\t(empty)",
      "C:\\BIN\\TOOL.SH /K C:\\MSGS\\TECH >nul\t" + node + "/bin/tool.sh /K " + node +
          "/msgs/tech >/dev/null",
      "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul\tCopy " + node + "/node/BSWP.DAT " +
          node + "/msgs/tech/Lastread >/dev/null [case: " + node +
          "/msgs/tech/Lastread over lastread]",
  };

  DetachedRun plan = RunBrimsweepDetached({"BRIMCMD_DRY_RUN=1", "BRIMCMD_LOG=plan.txt"});
  EXPECT_EQ(plan.exit_code, 0);
  EXPECT_EQ(plan.standard_error, "");
  std::vector<std::string> planned = Lines(Read("plan.txt"));
  ASSERT_EQ(planned.size(), expected.size()) << Read("plan.txt");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ExpectLogLine(planned[i], expected[i] + "\tdry run");
  }
  fs::remove(Host("plan.txt"));
  EXPECT_EQ(Snapshot(), before);

  DetachedRun sweep = RunBrimsweepDetached({"BRIMCMD_LOG=sweep.log"});
  EXPECT_EQ(sweep.exit_code, 0);
  std::vector<std::string> logged = Lines(Read("sweep.log"));
  ASSERT_EQ(logged.size(), expected.size()) << Read("sweep.log");
  std::vector<int> statuses = {0, 0, 3, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ExpectLogLine(logged[i], expected[i] + "\texit " + std::to_string(statuses[i]));
  }
  EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n");
}

// A log that is not a regular file is refused once, and the line still runs:
// nothing is written through a link, and a FIFO holds nothing up.
TEST_F(BrimcmdLogTest, ALogThatIsNoFileIsToldOnceAndTheLineStillRuns) {
  Write("outside/passwd", "root:x:0:0\n");
  fs::create_symlink(Host("outside/passwd"), Host("link.log"));
  fs::create_symlink(Host("outside/none"), Host("dangling.log"));
  ASSERT_EQ(::mkfifo(Host("fifo.log").c_str(), 0600), 0);
  fs::create_directory(Host("dir.log"));
  struct Case {
    std::string log;
    std::string why;
  } cases[] = {
      {"link.log", "is a symbolic link"},
      {"dangling.log", "is a symbolic link"},
      {"fifo.log", "is not a regular file"},  // never opened, so never waited on
      {"dir.log", "is a directory"},
  };
  for (const Case& c : cases) {
    fs::remove(Host("ran.txt"));
    DetachedRun run = Line("C:\\BIN\\TOOL.SH", {"BRIMCMD_LOG=" + c.log});
    EXPECT_EQ(run.exit_code, 3) << c.log;
    EXPECT_EQ(run.standard_error, "Cannot write the log " + c.log + ": " + c.why + "\n") << c.log;
    EXPECT_EQ(Read("ran.txt"), "ran\n") << c.log;
  }
  EXPECT_EQ(Read("outside/passwd"), "root:x:0:0\n");
  EXPECT_FALSE(fs::exists(Host("outside/none")));
  EXPECT_TRUE(fs::is_fifo(Host("fifo.log")));
}

// Only 1 is a dry run; a value that may mean one ("yes") runs nothing at all.
TEST_F(BrimcmdLogTest, OnlyOneIsADryRunAndAnyOtherValueButZeroOrNoneRunsNothing) {
  struct Case {
    std::string value;
    int status;
    bool deleted;
    std::string error;
  } cases[] = {
      {"1", 0, false, "dry run"},
      {"", 0, true, ""},
      {"0", 0, true, ""},
      {"yes", 1, false, "BRIMCMD_DRY_RUN"},
      {"true", 1, false, "BRIMCMD_DRY_RUN"},
      {"on", 1, false, "BRIMCMD_DRY_RUN"},
      {"01", 1, false, "BRIMCMD_DRY_RUN"},
      {" 1", 1, false, "BRIMCMD_DRY_RUN"},
      {"1x", 1, false, "BRIMCMD_DRY_RUN"},
  };
  for (const Case& c : cases) {
    Write("msgs/victim.txt", "precious\n");
    DetachedRun run = Line("DEL C:\\MSGS\\VICTIM.TXT", {"BRIMCMD_DRY_RUN=" + c.value});
    EXPECT_EQ(run.exit_code, c.status) << c.value;
    EXPECT_EQ(fs::exists(Host("msgs/victim.txt")), !c.deleted) << c.value;
    EXPECT_EQ(run.standard_error.empty(), c.error.empty()) << c.value;
    EXPECT_NE(run.standard_error.find(c.error), std::string::npos) << c.value;
  }
  DetachedRun told = Line("DEL C:\\MSGS\\VICTIM.TXT", {"BRIMCMD_DRY_RUN=yes"});
  EXPECT_EQ(told.standard_error,
            "BRIMCMD_DRY_RUN must be 1 for a dry run, or 0 or empty; nothing was run - yes\n");
}

}  // namespace
