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

}  // namespace
