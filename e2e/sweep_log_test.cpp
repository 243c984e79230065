// The sweep's own log (BRIMSWEEP_LOG) read back after real sweeps, and what
// reaches standard error when it is not the terminal the screen is drawn on.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"
#include "run/driver.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from a node whose area list gives one swept area, TECH, and one area for each
// reason to skip: EMPTY, GONE and A;B. The helpers turn the log into lines, then into events with
// the times taken out, so that a whole log can be compared with a fixed list.
class SweepLogTest : public NodeTest {
 protected:
  void SetUp() override {
    Write("node/BSWP.DAT", "template\n");
    Write("BSWP.CFG", "C:\\NODE\r\nREM quiet\r\nREM plain\r\n\"C:\\BIN\\TOOL.SH /K\"\r\n");
    Write("AREAS.BBS",
          "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\n"
          "C:\\MSGS\\TECH TECH\r\nC:\\MSGS\\EMPTY EMPTY\r\nC:\\MSGS\\GONE GONE\r\n"
          "C:\\MSGS\\A;B AB\r\n");
    Write("msgs/tech/2.msg", "a message\n");
    // This area has a message too, so its path is the only reason left to skip it.
    Write("msgs/A;B/2.msg", "a message\n");
    // Made but left without a 2.msg; C:\MSGS\GONE is never made, which gives the other skip
    // reason.
    fs::create_directories(Host("msgs/empty"));
    // A nonzero exit code shows that the log carries the tool's real status and that the reset of
    // Lastread still follows it.
    Write("bin/tool.sh", "#!/bin/sh\nexit 3\n");
    fs::permissions(Host("bin/tool.sh"), fs::perms::owner_all);
  }

  // The lines of the node's file `relative`, each without its line end.
  std::vector<std::string> Lines(std::string_view relative) const {
    std::vector<std::string> lines;
    std::string text = Read(relative);
    // Only text ended by a newline counts: "a\nb" gives just "a", so a half-written last line is
    // dropped.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // The sweep's lines of `lines`, each without its time and "brimsweep", and
  // with every time taken as "T".
  static std::vector<std::string> SweepEvents(const std::vector<std::string>& lines) {
    static const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\tbrimsweep\t(.*))");
    // Anchored to the end, so only a closing duration is replaced: "exit 0\t0.012s" becomes "exit
    // 0\tT".
    static const std::regex taken(R"(\t\d+\.\d{3}s$)");
    std::vector<std::string> events;
    for (const std::string& line : lines) {
      std::smatch match;
      // The whole line must match, which leaves out the lines brimcmd writes to a shared log.
      if (std::regex_match(line, match, shape)) {
        events.push_back(std::regex_replace(match[1].str(), taken, "\tT"));
      }
    }
    return events;
  }

  std::string StartEvent() const {
    return "start\t" + std::string(kTitle) + "\t" + node_.string() + "\tC:=" + node_.string();
  }
};

TEST_F(SweepLogTest, ASweepAndBrimcmdShareOneLog) {
  DetachedRun run = RunBrimsweepDetached(
      {"BRIMSWEEP_LOG=" + Host("sweep.log").string(), "BRIMCMD_LOG=" + Host("sweep.log").string()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "");
  std::vector<std::string> lines = Lines("sweep.log");
  EXPECT_EQ(SweepEvents(lines),
            (std::vector<std::string>{
                StartEvent(),
                "run\tREM quiet >nul\texit 0\tT",
                "run\tREM plain\texit 0\tT",
                "run\tC:\\\\BIN\\\\TOOL.SH /K C:\\\\MSGS\\\\TECH >nul\texit 3\tT",
                "run\tCopy C:\\\\NODE\\\\BSWP.DAT C:\\\\MSGS\\\\TECH\\\\Lastread >nul\texit 0\tT",
                "skip\tC:\\\\MSGS\\\\EMPTY\tno 2.msg",
                "skip\tC:\\\\MSGS\\\\GONE\tdirectory missing",
                "skip\tC:\\\\MSGS\\\\A;B\tunsafe path",
                "end\tcleaned 1\tskipped 3\tpast the table 0\tT",
            }))
      << Read("sweep.log");
  // Each of the sweep's command lines follows brimcmd's own line for it
  // (its second field, backslashes read alike however they are written).
  ASSERT_EQ(lines.size(), 9U + 4U) << Read("sweep.log");
  // The command is the second field in both kinds of line: "run\tREM plain\texit 0\tT" gives "REM
  // plain", and in brimcmd's line it comes right after the time.
  auto second_field = [](const std::string& line) {
    std::string field = line.substr(line.find('\t') + 1);
    field = field.substr(0, field.find('\t'));
    return std::regex_replace(field, std::regex(R"(\\\\)"), "\\");
  };
  // Starts at 1 because each run line is compared with the line before it.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find("\tbrimsweep\trun\t") != std::string::npos) {
      // The + 1 steps over the tab, so that "run" is the first field and the command the second.
      std::string from_run = lines[i].substr(lines[i].find("\trun\t") + 1);
      EXPECT_EQ(second_field(lines[i - 1]), second_field(from_run)) << lines[i - 1];
    }
  }
  EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n");
}

TEST_F(SweepLogTest, AFatalReportIsLogged) {
  fs::remove(Host("BSWP.CFG"));
  // A relative log name lands in the node's directory, where Lines looks for it.
  DetachedRun run = RunBrimsweepDetached({"BRIMSWEEP_LOG=sweep.log"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "brimsweep: Error 53  at pgm-ctr: 200 \n");
  EXPECT_EQ(SweepEvents(Lines("sweep.log")), (std::vector<std::string>{
                                                 StartEvent(),
                                                 "fatal\tError 53  at pgm-ctr: 200 ",
                                                 "end\tcleaned 0\tskipped 0\tpast the table 0\tT",
                                             }));
}

TEST_F(SweepLogTest, ALogThatCannotBeOpenedGetsOneComplaintAndTheSweepRuns) {
  fs::create_directories(Host("logdir"));
  Write("elsewhere.txt", "not a log\n");
  fs::create_symlink(Host("elsewhere.txt"), Host("link.log"));
  // Opening this link for writing could create its target, so the test ends by checking that
  // nowhere.txt does not exist.
  fs::create_symlink(Host("nowhere.txt"), Host("dangling.log"));
  struct Case {
    std::string name;
    std::string why;
  } cases[] = {
      {"logdir", "is a directory"},  // refused before it is opened
      {"link.log", "is a symbolic link"},
      {"dangling.log", "is a symbolic link"},
      {"missing/sweep.log", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // Put back before every case, so that "template" afterwards proves this run swept and not an
    // earlier one.
    Write("msgs/tech/Lastread", "old\n");
    DetachedRun run = RunBrimsweepDetached({"BRIMSWEEP_LOG=" + c.name});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_error, "brimsweep: cannot log to BRIMSWEEP_LOG=" + c.name + ": " +
                                      c.why + "; sweeping without the log\n");
    EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n") << c.name;
  }
  EXPECT_EQ(Read("elsewhere.txt"), "not a log\n");
  EXPECT_FALSE(fs::exists(Host("nowhere.txt")));
}

TEST_F(SweepLogTest, StandardErrorOnTheScreensTerminalGetsNothingMore) {
  fs::remove(Host("BSWP.CFG"));
  TerminalCommand command = BrimsweepCommand({});
  // The harness sends standard error to a file, so the shell first points it at the terminal. The
  // argument after the script becomes $0, and exec puts brimsweep in the shell's place.
  command.argv = {"/bin/sh", "-c", "exec 2>/dev/tty; exec \"$0\"", BRIMSWEEP_PATH};
  TerminalRun run = RunInTerminal(command);
  ASSERT_TRUE(run.finished);
  ExpectFatalReport(run.screen, 4, "Error 53  at pgm-ctr: 200 ");
  for (int row = 1; row <= 25; ++row) {
    // The prefix belongs only to the standard error copy; the report drawn on the screen has none,
    // so finding it would mean the report was shown twice.
    EXPECT_EQ(run.screen.Row(row).find("brimsweep:"), std::string::npos) << row;
  }
}

}  // namespace
