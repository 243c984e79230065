#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBlue = 4;
constexpr int kBrightWhite = 15;
constexpr const char* kClosing = "All done.  Thanks for using Brimsweep.";

// An area's message line.
std::string Announce(const std::string& path) {
  return "Brimsweeping messages in directory:- " + path;
}

// A row of the screen as it reads: `text` and blanks to the end.
std::string Line(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

class WholeSweepTest : public NodeTest {
 protected:
  // The log of the recording cleaning tool, one line of arguments per call.
  static constexpr std::string_view kCalls = "calls.log";

  // Writes an executable sh script to the node's file `relative`.
  void WriteTool(std::string_view relative, const std::string& body) const {
    Write(relative, "#!/bin/sh\n" + body);
    fs::permissions(Host(relative), fs::perms::owner_all, fs::perm_options::add);
  }

  // C:\BIN\RECORD.SH notes its arguments in calls.log, then hands them to
  // `then` when there is one.
  void WriteRecordingTool(const std::string& then = "") const {
    WriteTool("bin/record.sh", "printf '%s\\n' \"$*\" >>'" + Host(kCalls).string() + "'\n" + then);
  }

  // The cleaning tool's calls, one entry each.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::string log = Read(kCalls);
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos;
         start = end + 1) {
      calls.push_back(log.substr(start, end - start));
    }
    return calls;
  }

  // A node with AREAS.BBS `areas`, the cleaning command `clean` and quiet
  // preparatory commands.
  void Node(const std::string& areas, const std::string& clean = "C:\\BIN\\RECORD.SH") const {
    Write("bswp.cfg", "C:\r\nREM\r\nREM\r\n" + clean + "\r\n");
    Write("bswp.dat", std::string("\x05\x00", 2));
    Write("areas.bbs", areas);
  }

  // The run ended, and wrote nothing to standard output or standard error,
  // which the harness sends to files (the commands here print nothing).
  static void ExpectFinished(const TerminalRun& run) {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, "");
  }
};

// The two areas that are never cleaned.
constexpr const char* kFirstTwo = "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BADMAIL\r\n";

TEST_F(WholeSweepTest, SweepsTheSampleNode) {
  fs::copy(SAMPLE_NODE_PATH, node_, fs::copy_options::recursive);
  // The sample's own purge tool, behind one that notes how it was called.
  WriteRecordingTool("exec '" + Host("bin/purge.sh").string() + "' \"$@\"\n");
  Write("bswp.cfg", "C:\r\nREM\r\nREM\r\n\"C:\\BIN\\RECORD.SH /K,5\"\r\n");
  const std::vector<std::string> cleaned = {"tech",    "chat",     "sysop", "hamradio",
                                            "program", "hardware", "books", "local"};
  const std::vector<std::string> untouched = {"netmail", "bad",   "announce",
                                              "games",   "trade", "weather"};
  for (const std::string& area : cleaned) {
    ASSERT_NE(Read("msgs/" + area + "/lastread"), Read("bswp.dat")) << area;
  }
  std::map<std::string, Files> before;
  for (const std::string& area : untouched) {
    before[area] = Snapshot("msgs/" + area);
  }

  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  const Screen& screen = run.screen;
  ExpectHeader(screen);
  int row = 3;
  for (const std::string& area : cleaned) {
    std::string upper;
    for (char c : area) {
      upper += static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(screen.Row(row++), Line(Announce("C:\\MSGS\\" + upper)));
  }
  EXPECT_EQ(screen.Row(row++), Line(""));
  EXPECT_EQ(screen.Row(row++), Line(kClosing));
  EXPECT_EQ(screen.cursor_row, row);
  EXPECT_EQ(screen.cursor_column, 1);
  for (; row <= 25; ++row) {
    EXPECT_EQ(screen.Row(row), Line("")) << row;
  }
  ExpectEveryCellIn(screen, kBrightWhite, kBlue);

  std::vector<std::string> expected_calls;
  for (const std::string& area : cleaned) {
    expected_calls.push_back("/K,5 " + Host("msgs/" + area).string());
    EXPECT_EQ(Read("msgs/" + area + "/lastread"), Read("bswp.dat")) << area;
    // The purge tool kept 1.msg and at most five more.
    Files left = Snapshot("msgs/" + area);
    EXPECT_TRUE(left.contains("1.msg")) << area;
    EXPECT_LE(left.size(), 7U) << area;
  }
  EXPECT_EQ(Calls(), expected_calls);
  for (const std::string& area : untouched) {
    EXPECT_EQ(Snapshot("msgs/" + area), before[area]) << area;
  }
}

TEST_F(WholeSweepTest, ThirtyAreasScrollTheHeaderAway) {
  std::string areas = kFirstTwo;
  for (int i = 1; i <= 30; ++i) {
    areas += "C:\\MSGS\\A" + std::to_string(i) + " TAG\r\n";
    Write("msgs/a" + std::to_string(i) + "/2.msg", "msg");
  }
  Node(areas, "REM");
  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  for (int row = 1; row <= 21; ++row) {
    EXPECT_EQ(run.screen.Row(row), Line(Announce("C:\\MSGS\\A" + std::to_string(row + 9))));
  }
  EXPECT_EQ(run.screen.Row(22), Line(""));
  EXPECT_EQ(run.screen.Row(23), Line(kClosing));
  EXPECT_EQ(run.screen.Row(24), Line(""));
  EXPECT_EQ(run.screen.Row(25), Line(""));
  EXPECT_EQ(run.screen.cursor_row, 24);
  EXPECT_EQ(run.screen.cursor_column, 1);
  ExpectEveryCellIn(run.screen, kBrightWhite, kBlue);
}

TEST_F(WholeSweepTest, MessageLinesFollowTheFitRule) {
  std::string areas = kFirstTwo;
  std::vector<std::string> paths;
  for (int length : {42, 43, 44}) {
    std::string name(static_cast<std::size_t>(length - 8), static_cast<char>('A' + length - 42));
    paths.push_back("C:\\MSGS\\" + name);
    areas += paths.back() + " TAG\r\n";
    Write("msgs/" + name + "/2.msg", "msg");
  }
  Node(areas, "REM");
  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  const Screen& screen = run.screen;
  EXPECT_EQ(screen.Row(3), Line(Announce(paths[0])));
  EXPECT_EQ(screen.Row(4), Announce(paths[1]));  // ends in column 80
  EXPECT_EQ(screen.Row(5), Line(""));            // left by the wrap and the line end
  EXPECT_EQ(screen.Row(6), Line(Announce("")));  // the path goes to the next row
  EXPECT_EQ(screen.Row(7), Line(paths[2]));
  EXPECT_EQ(screen.Row(8), Line(""));
  EXPECT_EQ(screen.Row(9), Line(kClosing));
  ExpectEveryCellIn(screen, kBrightWhite, kBlue);
}

TEST_F(WholeSweepTest, PathsThatWouldChangeACommandAreNotTouched) {
  // Directories whose names hold an operator, each with a 2.msg, so that only
  // the path keeps the sweep away. Unquoted, the first would pipe the cleaning
  // command into WIPE.SH.
  WriteTool("bin/wipe.sh", "rm -f '" + Host("precious").string() + "'\n");
  Write("precious", "keep me");
  std::string areas = kFirstTwo;
  for (std::string path : {"A|C:\\BIN\\WIPE.SH", "B&C:\\BIN\\WIPE.SH", "C%PATH%",
                           "D^|C:\\BIN\\WIPE.SH", "E>C:\\PRECIOUS"}) {
    areas += "C:\\MSGS\\" + path + " TAG\r\n";
    std::string host = path;
    std::replace(host.begin(), host.end(), '\\', '/');
    Write("msgs/" + host + "/2.msg", "msg");
    Write("msgs/" + host + "/lastread", "old");
  }
  areas += "C:\\MSGS\\TECH TECH\r\n";
  Write("msgs/tech/2.msg", "msg");
  Node(areas);
  WriteRecordingTool();
  Files before = Snapshot();

  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  EXPECT_EQ(run.screen.Row(3), Line(Announce("C:\\MSGS\\TECH")));
  EXPECT_EQ(run.screen.Row(4), Line(""));
  EXPECT_EQ(run.screen.Row(5), Line(kClosing));
  EXPECT_EQ(Calls(), std::vector<std::string>{Host("msgs/tech").string()});
  EXPECT_EQ(Read("precious"), "keep me");
  Files after = Snapshot();
  EXPECT_EQ(after["msgs/tech/Lastread"], after["bswp.dat"]);
  after.erase("msgs/tech/Lastread");
  after.erase(std::string(kCalls));
  EXPECT_EQ(after, before);
}

TEST_F(WholeSweepTest, AreasPastTheHundredthAreCountedAfterTheLastAreaLine) {
  std::string areas;
  for (int i = 1; i <= 103; ++i) {
    areas += "C:\\MSGS\\A" + std::to_string(i) + " TAG\r\n";
  }
  Node(areas);
  WriteRecordingTool();
  Write("msgs/a100/2.msg", "msg");
  Write("msgs/a101/2.msg", "msg");
  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  EXPECT_EQ(run.screen.Row(3), Line(Announce("C:\\MSGS\\A100")));
  EXPECT_EQ(run.screen.Row(4), Line("Areas past the 100th not swept: 3"));
  EXPECT_EQ(run.screen.Row(5), Line(""));
  EXPECT_EQ(run.screen.Row(6), Line(kClosing));
  EXPECT_EQ(Calls(), std::vector<std::string>{Host("msgs/a100").string()});
  EXPECT_EQ(Snapshot("msgs/a101"), (Files{{"2.msg", "msg"}}));
}

// No closing line after a fatal report.
void ExpectNoClosingLine(const Screen& screen) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_NE(screen.Row(row), Line(kClosing)) << row;
  }
}

TEST_F(WholeSweepTest, AMissingAreaListIsReportedAfterBothPreparatoryCommands) {
  Write("bswp.cfg",
        "C:\r\nCOPY C:\\BSWP.DAT C:\\TRACE1\r\nCOPY C:\\BSWP.DAT C:\\TRACE2 >NUL\r\nREM\r\n");
  Write("bswp.dat", "template");
  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  ExpectHeader(run.screen);
  EXPECT_EQ(run.screen.Row(3), Line(""));
  ExpectFatalReport(run.screen, 4, "Error 53  at pgm-ctr: 400 ");
  ExpectNoClosingLine(run.screen);
  EXPECT_EQ(Read("TRACE1"), "template");
  EXPECT_EQ(Read("TRACE2"), "template");
}

TEST_F(WholeSweepTest, AnInterpreterThatCannotStartInThePassIsReportedBelowTheAreaLine) {
  // The node's own copy of the interpreter deletes itself in the second
  // preparatory command, so the area's cleaning command finds none.
  fs::create_directories(Host("bin"));
  fs::copy_file(BRIMCMD_PATH, Host("bin/cmd"));
  Node(std::string(kFirstTwo) + "C:\\MSGS\\TECH TECH\r\n");
  Write("bswp.cfg",
        "C:\r\nCOPY C:\\BSWP.DAT C:\\TRACE1\r\nDEL C:\\BIN\\CMD\r\nC:\\BIN\\RECORD.SH\r\n");
  WriteRecordingTool();
  Write("msgs/tech/2.msg", "msg");
  Write("msgs/tech/lastread", "old");
  TerminalRun run = RunBrimsweep({"COMSPEC=C:\\BIN\\CMD"});
  ExpectFinished(run);
  EXPECT_EQ(run.screen.Row(3), Line(Announce("C:\\MSGS\\TECH")));
  EXPECT_EQ(run.screen.Row(4), Line(""));
  ExpectFatalReport(run.screen, 5, "Error 53  at pgm-ctr: 530 ");
  ExpectNoClosingLine(run.screen);
  EXPECT_EQ(Read("TRACE1"), Read("bswp.dat"));
  EXPECT_FALSE(fs::exists(Host("bin/cmd")));
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_EQ(Read("msgs/tech/lastread"), "old");
}

}  // namespace
