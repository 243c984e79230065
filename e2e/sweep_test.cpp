#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"
#include "run/clean_pass.h"
#include "run/driver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBlue = 4;
constexpr int kBrightWhite = 15;

// An area's message line.
std::string Announce(const std::string& path) {
  return std::string(kMessageLineLeadIn) + path;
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

  static constexpr int kManyAreas = 40;

  // A node whose areas, all to be swept, take more rows than the screen has.
  void WriteManyAreas() const {
    std::string areas = "A node\r\nC:\\NETMAIL NETMAIL\r\nC:\\BAD BAD\r\n";
    for (int area = 1; area <= kManyAreas; ++area) {
      std::string name = "AREA" + std::to_string(100 + area);
      areas.append("C:\\").append(name).append(" ").append(name).append("\r\n");
      Write(name + "/2.msg", "message");
    }
    Write("AREAS.BBS", areas);
    Write("BSWP.CFG", "C:\\\r\nREM\r\nREM\r\nREM\r\n");
    Write("BSWP.DAT", "template");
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

  // The run ended, and wrote nothing to standard output, and to standard
  // error, which the harness sends to files (the commands here print
  // nothing), only `told`.
  static void ExpectFinished(const TerminalRun& run, const std::string& told = "") {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, told);
  }
};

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
  EXPECT_EQ(screen.Row(row++), Line(std::string(kClosingLine)));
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

// Past row 24 every line end scrolls the text window: the terminal moves its
// own rows and the run draws only the new one, and the screen it ends with
// is the console's, cell by cell, blanks and colours included.
TEST_F(WholeSweepTest, ASweepPastTheLastRowEndsWithTheLastLinesExactly) {
  WriteManyAreas();
  TerminalRun run = RunBrimsweep();
  ExpectFinished(run);
  std::vector<std::string> cleaned;
  for (int area = 101; area <= 100 + kManyAreas; ++area) {
    cleaned.push_back("C:\\AREA" + std::to_string(area));
  }
  ExpectScrolledSweepEnd(run.screen, cleaned);
  EXPECT_EQ(Read("AREA140/Lastread"), "template");
}

// A terminal smaller than the screen shows its top-left corner from the
// start, as it does after a resize, scrolls included: what a terminal of the
// screen's size shows, cut at its edges, no row wrapped onto the next.
TEST_F(WholeSweepTest, ATerminalSmallerFromTheStartShowsTheScreenCut) {
  auto run_in = [&](int width, int height) {
    // Every run starts from the same files.
    fs::remove_all(node_);
    WriteManyAreas();
    TerminalCommand command = BrimsweepCommand({});
    command.width = width;
    command.height = height;
    return RunInTerminal(command);
  };
  // Narrower than 80 columns, the screen has 40.
  TerminalRun whole = run_in(40, 25);
  ASSERT_TRUE(whole.finished);
  struct Size {
    int width;
    int height;
  } sizes[] = {{40, 10}, {10, 3}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    TerminalRun cut = run_in(size.width, size.height);
    ASSERT_TRUE(cut.finished);
    for (int row = 1; row <= size.height; ++row) {
      for (int column = 1; column <= size.width; ++column) {
        const ScreenCell& got = cut.screen.At(row, column);
        const ScreenCell& want = whole.screen.At(row, column);
        ASSERT_EQ(got.text, want.text) << row << "," << column;
        ASSERT_EQ(got.fg, want.fg) << row << "," << column;
        ASSERT_EQ(got.bg, want.bg) << row << "," << column;
      }
    }
  }
}

// A terminal that cannot place its cursor is no screen: nothing is drawn on
// it, and what matters is said on standard error, as without a terminal.
TEST_F(WholeSweepTest, ADumbTerminalIsTreatedAsNoTerminal) {
  Write("BSWP.CFG", "C:\\\r\nREM\r\nREM\r\nREM\r\n");
  Write("AREAS.BBS", "A node with no areas\r\n");
  TerminalRun run = RunBrimsweep({"TERM=dumb"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.standard_error.find("AREAS.BBS holds no area from the third on"), std::string::npos)
      << run.standard_error;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(run.screen.Row(row), Line("")) << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_FALSE(run.screen.At(row, column).Coloured()) << row << "," << column;
    }
  }
}

// No closing line after a fatal report.
void ExpectNoClosingLine(const Screen& screen) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_NE(screen.Row(row), Line(std::string(kClosingLine))) << row;
  }
}

TEST_F(WholeSweepTest, AMissingAreaListIsReportedAfterBothPreparatoryCommands) {
  Write("bswp.cfg",
        "C:\r\nCOPY C:\\BSWP.DAT C:\\TRACE1\r\nCOPY C:\\BSWP.DAT C:\\TRACE2 >NUL\r\nREM\r\n");
  Write("bswp.dat", "template");
  TerminalRun run = RunBrimsweep();
  // Standard error is not the terminal: it gets the report too.
  ExpectFinished(run, "brimsweep: Error 53  at pgm-ctr: 400 \n");
  ExpectHeader(run.screen);
  EXPECT_EQ(run.screen.Row(3), Line(""));
  ExpectFatalReport(run.screen, 4, "Error 53  at pgm-ctr: 400 ");
  ExpectNoClosingLine(run.screen);
  EXPECT_EQ(Read("TRACE1"), "template");
  EXPECT_EQ(Read("TRACE2"), "template");
}

// BSWP.CFG and AREAS.BBS as Windows editors save them, and a template
// directory with a blank, which the reset quotes for brimcmd.
TEST_F(WholeSweepTest, WindowsSavedFilesAndATemplateDirectoryWithABlankSweep) {
  struct Case {
    const char* what;
    std::string config;
    std::string areas;
  } cases[] = {
      {"marked BSWP.CFG",
       "\xEF\xBB\xBF"
       "C:\\NODE\r\nREM\r\nREM\r\nC:\\BIN\\RECORD.SH\r\n",
       "C:\\MSGS\\NETMAIL X\r\nC:\\MSGS\\BAD X\r\nC:\\MSGS\\TECH X\r\n"},
      {"marked AREAS.BBS", "C:\\NODE\r\nREM\r\nREM\r\nC:\\BIN\\RECORD.SH\r\n",
       "\xEF\xBB\xBF"
       "C:\\MSGS\\NETMAIL X\r\nC:\\MSGS\\BAD X\r\nC:\\MSGS\\TECH X\r\n"},
      {"blank", "C:\\MY NODE\r\nREM\r\nREM\r\nC:\\BIN\\RECORD.SH\r\n",
       "C:\\MSGS\\NETMAIL X\r\nC:\\MSGS\\BAD X\r\nC:\\MSGS\\TECH X\r\n"},
      {"blank in quotes", "\"C:\\MY NODE\"\r\nREM\r\nREM\r\nC:\\BIN\\RECORD.SH\r\n",
       "C:\\MSGS\\NETMAIL X\r\nC:\\MSGS\\BAD X\r\nC:\\MSGS\\TECH X\r\n"},
  };
  WriteRecordingTool();
  for (const Case& c : cases) {
    Write("bswp.cfg", c.config);
    Write("areas.bbs", c.areas);
    Write("node/bswp.dat", "template");
    Write("my node/bswp.dat", "template");
    Write("msgs/tech/2.msg", "message");
    Write("msgs/tech/lastread", "old");
    fs::remove(Host(kCalls));
    TerminalRun run = RunBrimsweep();
    ExpectFinished(run);
    EXPECT_EQ(run.screen.Row(3), Line(Announce("C:\\MSGS\\TECH"))) << c.what;
    EXPECT_EQ(Calls(), std::vector<std::string>{Host("msgs/tech").string()}) << c.what;
    EXPECT_EQ(Read("msgs/tech/lastread"), "template") << c.what;
  }
}

}  // namespace
