/*
 * Runs the whole program through RunProgram and judges it by what the fakes recorded. A test puts
 * BSWP.CFG, AREAS.BBS and the 2.MSG of the areas to be cleaned into the fake files, calls Run, and
 * then compares the commands handed to the interpreter, the final screen, the log and what an
 * operator without the screen was told. Run captures the screen and the count of open files when
 * the program has returned, so the helpers that read them mean something only after it. Two
 * parameterized suites go through the table sizes and the errors that end a run.
 */
#include "run/driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_display.h"
#include "fakes/fake_files.h"
#include "fakes/fake_handlers.h"
#include "fakes/fake_log.h"
#include "fakes/fake_process.h"
#include "run/clean_pass.h"
#include "services/program_end.h"

namespace {

// The whole program against in-memory files, a recording process starter,
// counting handlers and a display in memory.
class SweepTest : public ::testing::Test {
 protected:
  // Takes the raw bytes of the file, as Areas does, so a test spells out its own line ends and can
  // leave the last one off.
  void Config(const std::string& bytes) { files_.Add("BSWP.CFG", bytes); }
  void Areas(const std::string& bytes) { files_.Add("AREAS.BBS", bytes); }
  // What the file holds does not matter to the expectations; that it can be opened is what makes
  // an area one to clean.
  void Message(const std::string& area) { files_.Add(area + "\\2.MSG", "msg"); }

  // Of the recordings only the display's updates are cleared here. The lists of commands, file
  // calls, handler calls, log lines and unseen messages grow from one Run to the next, so a test
  // that runs twice and checks one of them has to clear it in between.
  void Run(int video_mode = 3) {
    display_.mode = video_mode;
    display_.updates.clear();
    // A DOS the run accepts, and store to spare.
    RunProgram(
        {display_, handlers_, files_, starter_, environment_, 5, true, log_, "/srv/node", drives_});
    grid_ = display_.Shown();
    open_after_ = files_.OpenCount();
  }

  // The program ended as it must: no file left open, the handlers withdrawn
  // last, the platform cursor shown at `row`, `column`.
  void ExpectEndedAt(int row, int column) const {
    // Uses the count Run took after RunProgram returned, so it covers runs that ended with a fatal
    // report as well as those that reached the closing line.
    EXPECT_EQ(open_after_, 0U);
    EXPECT_FALSE(handlers_.Installed());
    ASSERT_FALSE(handlers_.calls.empty());
    EXPECT_EQ(handlers_.calls.front(), "install");
    EXPECT_EQ(handlers_.calls.back(), "withdraw");
    EXPECT_TRUE(display_.cursor_shown);
    EXPECT_EQ(display_.shown_cursor, std::make_pair(row, column));
  }

  // The run ended with `report` on `row` in light grey, the rest of the row
  // in the run's colours, no closing line, and the program ended after it.
  void ExpectEndedWithTheReport(int row, const std::string& report) const {
    // Needs the 80-column screen and a report of at most 80 characters; with a longer one the
    // unsigned subtraction would wrap to a huge count.
    EXPECT_EQ(Cells(row), report + std::string(80 - report.size(), ' '));
    for (int column = 1; column <= 80; ++column) {
      // "Error 5  at pgm-ctr: 150 " is 25 characters long with its closing blank, so columns 1 to
      // 25 must be 0x07 and columns 26 to 80 must be 0x1F, and the cursor is expected in column
      // 26.
      EXPECT_EQ(grid_.At(row, column).attr, column <= static_cast<int>(report.size()) ? 0x07 : 0x1F)
          << column;
    }
    for (int other = 1; other <= 25; ++other) {
      EXPECT_NE(Row(other), kClosingLine);
    }
    ExpectEndedAt(row, static_cast<int>(report.size()) + 1);
  }

  // Every cell of the screen in `attr`.
  void ExpectEveryCellIn(std::uint8_t attr) const {
    for (const Cell& cell : grid_.cells) {
      // An ASSERT stops at the first wrong cell; an EXPECT could report one wrong colour up to
      // 2000 times on a screen of 80 by 25.
      ASSERT_EQ(cell.attr, attr);
    }
  }

  // The command texts the interpreter was handed, taken back out of the tails.
  std::vector<std::string> Commands() const {
    std::vector<std::string> texts;
    for (const auto& call : starter_.calls) {
      // Drops the first four and the last two characters of the tail, so a tail of 14 characters
      // gives back the 8 of "CLS >nul". The length test keeps the subtraction from wrapping; a
      // tail of six characters or fewer becomes an empty text, which keeps the number of entries
      // equal to the number of starts.
      texts.push_back(call.tail.size() > 6 ? call.tail.substr(4, call.tail.size() - 6) : "");
    }
    return texts;
  }

  // The log's lines as the fake clock has them: each after the time and
  // "brimsweep".
  static std::vector<std::string> Logged(const std::vector<std::string>& events) {
    // The events are given as the log writes them, with tabs between the fields and each backslash
    // of a path or command doubled.
    std::vector<std::string> lines;
    lines.reserve(events.size());
    for (const std::string& event : events) {
      lines.push_back("2026-12-25 04:15:00\tbrimsweep\t" + event);
    }
    return lines;
  }

  // The start line of a run in /srv/node with the drives `drives`.
  static std::string StartLine(const std::string& drives = "C:=/srv/node") {
    // Several drives are expected as one tab-separated field each, and a run without drives as the
    // words "no drives".
    return "start\t" + std::string(kTitle) + "\t/srv/node\t" + drives;
  }

  // The characters of `row`, trailing blanks kept.
  std::string Cells(int row) const {
    std::string text;
    for (int column = 1; column <= grid_.width; ++column) {
      text += static_cast<char>(grid_.At(row, column).ch);
    }
    return text;
  }

  // The text of `row`, trailing blanks dropped.
  std::string Row(int row) const {
    std::string text = Cells(row);
    // For a row of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, so the result
    // is the empty text that the tests compare blank rows with.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  FakeDisplay display_;
  FakeFiles files_;
  FakeProcessStarter starter_;
  FakeHandlers handlers_;
  Environment environment_ = {"PATH=/bin", "COMSPEC=C:\\BIN\\BRIMCMD"};
  // RunProgram gets this list by reference; a test that wants other drives assigns them before it
  // calls Run.
  std::vector<std::string> drives_ = {"C:=/srv/node"};
  FakeLogSink sink_;
  FakeLogClock clock_;
  // Has to stay below sink_ and clock_: members are constructed in the order of their declaration,
  // and the log is built from both.
  SweepLog log_{&sink_, clock_};
  Grid grid_;
  std::size_t open_after_ = 0;
};

// The four items in order: the directory of BSWP.DAT, the command that gets " >nul" appended, the
// one that runs as written, and the cleaning command.
const char* const kConfig = "C:\\NODE\r\nCLS\r\nECHO ready\r\nPURGE /D14\r\n";
// TECH is in slot 3, the first that is cleaned; the two entries before it only fill the slots that
// the pass leaves alone.
const char* const kThreeAreasWithTech =
    "C:\\MAIL\\NETMAIL X\r\nC:\\MAIL\\BAD X\r\nC:\\MSGS\\TECH X\r\n";

// NETMAIL and BAD hold a 2.msg and are still not cleaned, which shows that the opening line of the
// list takes no slot: if it did, BAD would be the third area. CHAT, parted from its tag by a tab
// instead of a blank, must still give the bare path.
TEST_F(SweepTest, CleansTheAreasFromTheThirdOnThatHold2Msg) {
  Config(kConfig);
  Areas(
      "My Node, Somewhere\r\n"
      "C:\\MAIL\\NETMAIL NETMAIL\r\n"
      "C:\\MAIL\\BAD BADMAIL\r\n"
      "C:\\MSGS\\TECH TECH 1:2/3\r\n"
      "C:\\MSGS\\EMPTY EMPTY\r\n"
      "C:\\MSGS\\CHAT\tCHAT 1:2/3\r\n");
  for (const char* area :
       {"C:\\MAIL\\NETMAIL", "C:\\MAIL\\BAD", "C:\\MSGS\\TECH", "C:\\MSGS\\CHAT"}) {
    Message(area);
  }
  Run();

  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "CLS >nul",
                            "ECHO ready",
                            "PURGE /D14 C:\\MSGS\\TECH >nul",
                            "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul",
                            "PURGE /D14 C:\\MSGS\\CHAT >nul",
                            "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\CHAT\\Lastread >nul",
                        }));
  for (const auto& call : starter_.calls) {
    EXPECT_EQ(call.program, "C:\\BIN\\BRIMCMD");
  }
  EXPECT_EQ(Cells(1).substr(0, 39), std::string(kTitle) + std::string(39 - kTitle.size(), ' '));
  EXPECT_EQ(Row(1).substr(39), kAttribution);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\MSGS\\TECH");
  EXPECT_EQ(Row(4), std::string(kMessageLineLeadIn) + "C:\\MSGS\\CHAT");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), kClosingLine);
  for (int row = 7; row <= 25; ++row) {
    EXPECT_EQ(Row(row), "") << row;
  }
  ExpectEveryCellIn(0x1F);
  // The two area lines take rows 3 and 4, the line of 30 blanks row 5 and the closing line row 6,
  // so the last line end leaves the cursor at the start of row 7.
  ExpectEndedAt(7, 1);
  EXPECT_EQ(display_.unseen, std::vector<std::string>{});
}

// Modes 2 and 7 must fall back to a black background, seen as 0x0F in the first and the last cell.
// The empty area list keeps the pass out of the picture and does not count as an error.
TEST_F(SweepTest, ScreensWithoutColourShowBrightWhiteOnBlack) {
  Config(kConfig);
  Areas("");
  for (int mode : {2, 7}) {
    Run(mode);
    EXPECT_EQ(grid_.At(1, 1).attr, 0x0F) << "mode " << mode;
    EXPECT_EQ(grid_.At(25, 80).attr, 0x0F) << "mode " << mode;
  }
  // Mode 0 has 40 columns but keeps the blue background, so the choice of colours does not hang on
  // the width.
  Run(0);
  EXPECT_EQ(grid_.width, 40);
  EXPECT_EQ(grid_.At(1, 1).attr, 0x1F);
}

// Both areas hold a 2.msg, so only their place in the list can keep them from being cleaned. The
// two commands counted are the preparatory ones.
TEST_F(SweepTest, TheFirstTwoAreasAreNeverCleaned) {
  Config(kConfig);
  Areas("C:\\A X\r\nC:\\B X\r\n");
  Message("C:\\A");
  Message("C:\\B");
  Run();
  EXPECT_EQ(Commands().size(), 2U);
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), kClosingLine);
  EXPECT_EQ(display_.unseen,
            std::vector<std::string>{
                "AREAS.BBS holds no area from the third on, so none is swept (areas: 2)"});
  // Index 3 follows the start line and the lines of the two preparatory commands; the note is
  // written before the pass begins.
  EXPECT_EQ(sink_.lines[3],
            Logged({"note\tAREAS.BBS holds no area from the third on, so none is swept (areas: 2)"})
                .front());
}

TEST_F(SweepTest, EveryProbeFailureSkipsTheAreaSilently) {
  Config(kConfig);
  Areas("C:\\1 X\r\nC:\\2 X\r\nC:\\NONE X\r\nC:\\GONE\\DIR X\r\nC:\\FLOPPY X\r\nC:\\OK X\r\n");
  // The three skipped areas fail in different ways: NONE simply has no 2.MSG, this one reports a
  // missing path and FLOPPY a device error. None of them may end the run or leave a trace on the
  // screen.
  files_.FaultsOf("C:\\GONE\\DIR\\2.MSG").open = CallResult::System(DosCode::kPathNotFound);
  files_.FaultsOf("C:\\FLOPPY\\2.MSG").open = CallResult::Device(DeviceCode::kDriveNotReady);
  Message("C:\\OK");
  Run();
  // Two preparatory commands and the two for C:\OK, the last area of the list, so the pass went on
  // after each failure.
  EXPECT_EQ(Commands().size(), 4U);
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\OK");
  EXPECT_EQ(Row(5), kClosingLine);
}

TEST_F(SweepTest, PathsThatWouldChangeACommandAreSkipped) {
  Config(kConfig);
  const std::vector<std::string> unsafe = {
      "C:\\A&DEL", "C:\\A|X", "C:\\A>X",   "C:\\A<X", "C:\\A^X", "C:\\%PATH%",    "C:\\A\"B",
      "C:\\A*",    "C:\\A?",  "C:\\A\x01", "C:\\A;B", "C:\\A=B", "C:\\NOTES+OLD",
  };
  std::string areas = "C:\\1 X\r\nC:\\2 X\r\n";
  for (const std::string& path : unsafe) {
    areas += path + " TAG\r\n";
    // With a 2.MSG in place the missing file cannot be the reason for the skip; only the
    // characters of the path can.
    Message(path);
  }
  // A comma would end the item unless it is quoted.
  areas += "\"C:\\A,B TAG\"\r\n";
  Message("C:\\A,B");
  // These marks have to stay allowed, so a stricter character test would fail here. The entry
  // comes last, which also shows that the refused ones do not stop the pass.
  areas += "C:\\SAFE-1_2.$#@!~ TAG\r\n";
  Message("C:\\SAFE-1_2.$#@!~");
  Areas(areas);
  Run();
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "CLS >nul",
                            "ECHO ready",
                            "PURGE /D14 C:\\SAFE-1_2.$#@!~ >nul",
                            "Copy C:\\NODE\\BSWP.DAT C:\\SAFE-1_2.$#@!~\\Lastread >nul",
                        }));
  // Nothing is even probed.
  for (const std::string& call : files_.calls) {
    EXPECT_EQ(call.find("Open C:\\A"), std::string::npos) << call;
  }
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\SAFE-1_2.$#@!~");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), kClosingLine);
}

// A template directory with a blank, plain or in quotes, is quoted in the
// reset alone; every other command keeps its text as written.
TEST_F(SweepTest, ATemplateDirectoryWithABlankIsQuotedInTheReset) {
  for (const char* line1 : {"C:\\My Node", "\"C:\\My Node\""}) {
    // The loop runs the program twice on the same fixture, and the commands of the first round
    // would otherwise stand before those of the second.
    starter_.calls.clear();
    Config(std::string(line1) + "\r\nCLS\r\nECHO a b\r\nPURGE /D14\r\n");
    Areas(kThreeAreasWithTech);
    Message("C:\\MSGS\\TECH");
    Run();
    EXPECT_EQ(Commands(), (std::vector<std::string>{
                              "CLS >nul",
                              "ECHO a b",
                              "PURGE /D14 C:\\MSGS\\TECH >nul",
                              "Copy \"C:\\My Node\\BSWP.DAT\" C:\\MSGS\\TECH\\Lastread >nul",
                          }))
        << line1;
  }
}

// On Windows COPY would write through the link into a file outside the node.
TEST_F(SweepTest, ALastreadThatTheCopyWouldFollowIsCleanedButNotReset) {
  Config(kConfig);
  // The explicit std::string is needed because the constant is a plain pointer, and two pointers
  // cannot be joined with a plus sign. CHAT is added to show that the pass goes on and resets the
  // next area as usual.
  Areas(kThreeAreasWithTech + std::string("C:\\MSGS\\CHAT X\r\n"));
  Message("C:\\MSGS\\TECH");
  Message("C:\\MSGS\\CHAT");
  files_.linked.insert("C:\\MSGS\\TECH\\Lastread");
  Run();
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "CLS >nul",
                            "ECHO ready",
                            "PURGE /D14 C:\\MSGS\\TECH >nul",
                            "PURGE /D14 C:\\MSGS\\CHAT >nul",
                            "Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\CHAT\\Lastread >nul",
                        }));
  // The area is announced and cleaned like the others; only its Copy command is missing from the
  // list above.
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\MSGS\\TECH");
  EXPECT_EQ(Row(4), std::string(kMessageLineLeadIn) + "C:\\MSGS\\CHAT");
  EXPECT_EQ(Row(6), kClosingLine);
}

// Such an entry would start wherever the sweep runs, or at the host's root.
TEST_F(SweepTest, OnlyAreasFromADrivesRootAreSwept) {
  Config(kConfig);
  // The last two entries show that a drive letter and a colon are not enough: the backslash has to
  // come right after them.
  const std::vector<std::string> elsewhere = {
      "\\srv\\victim\\v", "/srv/victim/v", "\\\\srv\\v", "\\.\\srv\\v",
      "MSGS\\TECH",       "--delete\\x",   "C:MSGS",     "C:/MSGS",
  };
  std::string areas = "C:\\1 X\r\nC:\\2 X\r\n";
  for (const std::string& path : elsewhere) {
    // The tag holds a drive's root on purpose, so a test that looked for one anywhere in the line,
    // instead of at the start of the path, would let these entries through.
    areas += path + " X:\\\r\n";
    Message(path);
  }
  areas += "C:\\OK X\r\n";
  Message("C:\\OK");
  Areas(areas);
  Run();
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "CLS >nul",
                            "ECHO ready",
                            "PURGE /D14 C:\\OK >nul",
                            "Copy C:\\NODE\\BSWP.DAT C:\\OK\\Lastread >nul",
                        }));
  for (const std::string& call : files_.calls) {
    for (const std::string& path : elsewhere) {
      EXPECT_EQ(call.find(path + "\\2."), std::string::npos) << call;
    }
  }
}

// C:\A100 and C:\A101 both hold a 2.msg and lie on either side of the default table's end, so an
// error of one in the table's size would change the commands.
TEST_F(SweepTest, AreasPastTheTableAreCountedAfterTheLastAreaLine) {
  Config(kConfig);
  std::string areas;
  for (int i = 1; i <= 103; ++i) {
    areas += "C:\\A" + std::to_string(i) + " TAG\r\n";
  }
  Areas(areas);
  Message("C:\\A100");
  Message("C:\\A101");
  Run();
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "CLS >nul",
                            "ECHO ready",
                            "PURGE /D14 C:\\A100 >nul",
                            "Copy C:\\NODE\\BSWP.DAT C:\\A100\\Lastread >nul",
                        }));
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\A100");
  EXPECT_EQ(Row(4), "Areas past the 100th not swept: 3");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), kClosingLine);
  EXPECT_EQ(display_.unseen, std::vector<std::string>{"Areas past the 100th not swept: 3"});

  std::vector<std::string> events = {StartLine(), "run\tCLS >nul\texit 0\t0.250s",
                                     "run\tECHO ready\texit 0\t0.250s"};
  // Slots 3 to 99 give 97 skips. With slot 100 cleaned and areas 101 to 103 past the table, that
  // makes the 1, 97 and 3 of the closing summary.
  for (int i = 3; i <= 99; ++i) {
    events.push_back("skip\tC:\\\\A" + std::to_string(i) + "\tno 2.msg");
  }
  // The 2.250s at the end is nine steps of 0.250s: two for each of the four commands and one for
  // the end. The skips add none.
  events.insert(
      events.end(),
      {"run\tPURGE /D14 C:\\\\A100 >nul\texit 0\t0.250s",
       "run\tCopy C:\\\\NODE\\\\BSWP.DAT C:\\\\A100\\\\Lastread >nul\texit 0\t0.250s",
       "skip\t3 areas\tpast the table", "end\tcleaned 1\tskipped 97\tpast the table 3\t2.250s"});
  EXPECT_EQ(sink_.lines, Logged(events));
}

struct TableSizeCase {
  const char* name;
  std::optional<std::string> value;  // nullopt: no BRIMSWEEP_AREAS at all
  std::vector<std::string> swept;    // empty: refused, nothing read or run
  std::string past_table;            // the line after the pass, if any
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; a failure then shows the case's name instead of its raw content.
void PrintTo(const TableSizeCase& c, std::ostream* os) {
  *os << c.name;
}

class SweepTableSizeTest : public SweepTest, public ::testing::WithParamInterface<TableSizeCase> {};

// 103 areas, of which slots 3, 100, 101 and 103 hold 2.msg.
TEST_P(SweepTableSizeTest, BrimsweepAreasSetsTheTableOrIsRefused) {
  const TableSizeCase& c = GetParam();
  if (c.value) {
    // An empty value still adds the variable with nothing after the equals sign, which is a
    // different environment from the one without the variable, though both must give 100 slots.
    environment_.push_back("BRIMSWEEP_AREAS=" + *c.value);
  }
  Config(kConfig);
  std::string areas;
  for (int i = 1; i <= 103; ++i) {
    areas += "C:\\A" + std::to_string(i) + " TAG\r\n";
  }
  Areas(areas);
  for (int i : {3, 100, 101, 103}) {
    Message("C:\\A" + std::to_string(i));
  }
  Run();

  if (c.swept.empty()) {
    // The refusal comes before BSWP.CFG is opened, so not one file call or command may have been
    // recorded.
    EXPECT_TRUE(files_.calls.empty());
    EXPECT_TRUE(starter_.calls.empty());
    EXPECT_EQ(Row(3), "");
    // The header leaves the cursor on row 3, and the report goes to the row below it.
    ExpectEndedWithTheReport(4, "Error 5  at pgm-ctr: 150 ");
    EXPECT_EQ(display_.unseen, std::vector<std::string>{"Error 5  at pgm-ctr: 150 "});
    return;
  }
  std::vector<std::string> commands = {"CLS >nul", "ECHO ready"};
  // Walks down the screen as the run wrote it. With no variable set, A3 and A100 take rows 3 and
  // 4, the count of areas past the table row 5, the blanks row 6 and the closing line row 7, so
  // the cursor must end on row 8.
  int row = 3;
  for (const std::string& area : c.swept) {
    commands.push_back("PURGE /D14 C:\\" + area + " >nul");
    commands.push_back("Copy C:\\NODE\\BSWP.DAT C:\\" + area + "\\Lastread >nul");
    EXPECT_EQ(Row(row++), std::string(kMessageLineLeadIn) + "C:\\" + area);
  }
  EXPECT_EQ(Commands(), commands);
  if (!c.past_table.empty()) {
    EXPECT_EQ(Row(row++), c.past_table);
  }
  EXPECT_EQ(Row(row++), "");
  EXPECT_EQ(Row(row++), kClosingLine);
  ExpectEndedAt(row, 1);
  // The line that counts the areas past the table is told to an operator
  // who cannot see it.
  EXPECT_EQ(display_.unseen, c.past_table.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.past_table});
}

const char* const kPastThe100th = "Areas past the 100th not swept: 3";

// An empty list of swept areas marks the sizes that are refused. With "0102" the leading zero is
// accepted, slots 3, 100 and 101 are swept, and 103 less 102 leaves one area past the table. The
// names become part of the test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Values, SweepTableSizeTest,
    ::testing::Values(
        TableSizeCase{"Unset", std::nullopt, {"A3", "A100"}, kPastThe100th},
        TableSizeCase{"Empty", "", {"A3", "A100"}, kPastThe100th},
        TableSizeCase{"Hundred", "100", {"A3", "A100"}, kPastThe100th},
        TableSizeCase{
            "HundredAndOne", "101", {"A3", "A100", "A101"}, "Areas past the 101st not swept: 2"},
        TableSizeCase{
            "HundredAndTwo", "0102", {"A3", "A100", "A101"}, "Areas past the 102nd not swept: 1"},
        TableSizeCase{"NoLimit", "0", {"A3", "A100", "A101", "A103"}, ""},
        TableSizeCase{"LargestInt", "2147483647", {"A3", "A100", "A101", "A103"}, ""},
        TableSizeCase{"NinetyNine", "99", {}, ""}, TableSizeCase{"MinusOne", "-1", {}, ""},
        TableSizeCase{"Letters", "abc", {}, ""}, TableSizeCase{"Blank", " ", {}, ""},
        TableSizeCase{"TrailingBlank", "200 ", {}, ""}, TableSizeCase{"Plus", "+200", {}, ""},
        TableSizeCase{"PastTheLargestInt", "2147483648", {}, ""},
        TableSizeCase{"VeryLarge", "99999999999999999999999", {}, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SweepTest, MessageLinesFollowTheFitRule) {
  Config(kConfig);
  std::string areas = "C:\\1 X\r\nC:\\2 X\r\n";
  std::vector<std::string> paths;
  // The lead-in is 37 characters long, so the three lines come to 79, 80 and 81 characters: one
  // short of the row's width, exactly the width, and one too many.
  for (int length : {42, 43, 44}) {
    paths.push_back("C:\\" + std::string(static_cast<std::size_t>(length - 3), 'P'));
    areas += paths.back() + " TAG\r\n";
    Message(paths.back());
  }
  Areas(areas);
  Run();
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + paths[0]);
  EXPECT_EQ(Cells(4), std::string(kMessageLineLeadIn) + paths[1]);  // ends in column 80
  EXPECT_EQ(Row(5), "");                                // left by the wrap and the line end
  EXPECT_EQ(Row(6), kMessageLineLeadIn.substr(0, 36));  // the path goes to the next row
  EXPECT_EQ(Row(7), paths[2]);
  EXPECT_EQ(Row(8), "");
  EXPECT_EQ(Row(9), kClosingLine);
  ExpectEveryCellIn(0x1F);
}

// The 30 area lines would reach from row 3 to row 32, the blanks row 33 and the closing line row
// 34, with the cursor on row 35. The cursor stops at row 24, so 11 rows scroll off, taking the
// header and the first nine areas with them.
TEST_F(SweepTest, ManyAreasScrollTheHeaderAway) {
  Config(kConfig);
  std::string areas = "C:\\1 X\r\nC:\\2 X\r\n";
  for (int i = 1; i <= 30; ++i) {
    areas += "C:\\A" + std::to_string(i) + " TAG\r\n";
    Message("C:\\A" + std::to_string(i));
  }
  Areas(areas);
  Run();
  for (int row = 1; row <= 21; ++row) {
    // After the scroll row 1 shows A10 and row 21 shows A30, hence the offset of 9.
    EXPECT_EQ(Row(row), std::string(kMessageLineLeadIn) + "C:\\A" + std::to_string(row + 9));
  }
  EXPECT_EQ(Row(22), "");
  EXPECT_EQ(Row(23), kClosingLine);
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
  // The rows that scrolled in took the run's colours too.
  ExpectEveryCellIn(0x1F);
  ExpectEndedAt(24, 1);
}

// One way for a run to fail. The start result applies to each command the run tries, and the
// number of commands counts the starts that reached the process starter, whether or not they
// succeeded.
struct FatalCase {
  const char* name;
  const char* config;  // nullptr: no BSWP.CFG
  const char* areas;   // nullptr: no AREAS.BBS
  bool comspec;
  CallResult start;
  std::size_t commands;
  int report_row;
  std::string report;
};

void PrintTo(const FatalCase& c, std::ostream* os) {
  *os << c.name;
}

class SweepFatalTest : public SweepTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(SweepFatalTest, EndsWithTheReportBelowTheCursor) {
  const FatalCase& c = GetParam();
  if (c.config != nullptr) {
    Config(c.config);
  }
  if (c.areas != nullptr) {
    Areas(c.areas);
  }
  if (!c.comspec) {
    // The similar name checks that the variable is looked up by its whole name and not by its
    // first letters. With no interpreter named nothing is started, but the log still gets a line
    // for the command, which is why its expected length grows by one for this case.
    environment_ = {"PATH=/bin", "COMSPECX=C:\\X"};
  }
  // The third area is ready to be cleaned, so the summary's "cleaned 0" shows that the run ended
  // before the pass reached it.
  Message("C:\\C");
  starter_.result = c.start;
  Run();
  EXPECT_EQ(starter_.calls.size(), c.commands);
  EXPECT_EQ(Row(c.report_row - 1).find("Error"), std::string::npos);
  ExpectEndedWithTheReport(c.report_row, c.report);
  EXPECT_EQ(display_.unseen, std::vector<std::string>{c.report});
  // The start, a line for each command, the report and the summary.
  ASSERT_EQ(sink_.lines.size(), 1 + c.commands + (c.comspec ? 0 : 1) + 2);
  EXPECT_EQ(sink_.lines.front(), Logged({StartLine()}).front());
  EXPECT_EQ(sink_.lines[sink_.lines.size() - 2], Logged({"fatal\t" + c.report}).front());
  // Compared only up to the elapsed time, which differs with the number of commands a case runs.
  std::string end = Logged({"end\tcleaned 0\tskipped 0\tpast the table 0\t"}).front();
  EXPECT_EQ(sink_.lines.back().substr(0, end.size()), end);
}

const char* const kThreeAreas = "C:\\A X\r\nC:\\B X\r\nC:\\C X\r\n";

// Error 53 occurs for three causes, told apart by the number after it: 200 for BSWP.CFG, 300 for
// the interpreter and 400 for AREAS.BBS. Likewise a configuration of one line fails at 220, the
// second read, and one of three lines at 240, the fourth. The UTF-16 marks are separate literals
// because the C that follows is a hexadecimal digit and would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(
    Failures, SweepFatalTest,
    ::testing::Values(FatalCase{"NoConfig", nullptr, kThreeAreas, true, CallResult::Ok(), 0, 4,
                                "Error 53  at pgm-ctr: 200 "},
                      FatalCase{"ThreeLineConfig", "A\r\nB\r\nC\r\n", kThreeAreas, true,
                                CallResult::Ok(), 0, 4, "Error 62  at pgm-ctr: 240 "},
                      FatalCase{"OneLineConfig", "A\r\n", kThreeAreas, true, CallResult::Ok(), 0, 4,
                                "Error 62  at pgm-ctr: 220 "},
                      FatalCase{"NoComspec", kConfig, kThreeAreas, false, CallResult::Ok(), 0, 4,
                                "Error 5  at pgm-ctr: 300 "},
                      FatalCase{"NoAreaList", kConfig, nullptr, true, CallResult::Ok(), 2, 4,
                                "Error 53  at pgm-ctr: 400 "},
                      FatalCase{"AreaListWithoutLastLineEnd", kConfig, "C:\\A X\r\nC:\\B X", true,
                                CallResult::Ok(), 2, 4, "Error 62  at pgm-ctr: 420 "},
                      FatalCase{"Utf16Config",
                                "\xFF\xFE"
                                "C:\\NODE\r\n",
                                kThreeAreas, true, CallResult::Ok(), 0, 4,
                                "Error 54  at pgm-ctr: 200 "},
                      FatalCase{"Utf16AreaList", kConfig,
                                "\xFE\xFF"
                                "C:\\A X\r\n",
                                true, CallResult::Ok(), 2, 4, "Error 54  at pgm-ctr: 400 "},
                      FatalCase{"InterpreterMissing", kConfig, kThreeAreas, true,
                                CallResult::System(DosCode::kFileNotFound), 1, 4,
                                "Error 53  at pgm-ctr: 300 "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SweepTest, AnInterpreterThatCannotStartInThePassReportsBelowTheAreaLine) {
  Config(kConfig);
  Areas(kThreeAreas);
  Message("C:\\C");
  starter_.during = [this] {
    // The first two starts are the preparatory commands and must succeed; the third is the
    // cleaning command, and from there on the interpreter's path is not found.
    if (starter_.calls.size() == 3) {
      starter_.result = CallResult::System(DosCode::kPathNotFound);
    }
  };
  Run();
  // Nothing runs after the failed start, not even the Lastread reset.
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"CLS >nul", "ECHO ready", "PURGE /D14 C:\\C >nul"}));
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\C");
  EXPECT_EQ(Row(4), "");
  // The area line is on row 3 and its line end moved the cursor to row 4, so the report goes to
  // row 5, one row lower than for errors raised before the pass.
  ExpectEndedWithTheReport(5, "Error 76  at pgm-ctr: 530 ");
  EXPECT_EQ(sink_.lines, Logged({
                             StartLine(),
                             "run\tCLS >nul\texit 0\t0.250s",
                             "run\tECHO ready\texit 0\t0.250s",
                             "run\tPURGE /D14 C:\\\\C >nul\tnot started\t0.250s",
                             "fatal\tError 76  at pgm-ctr: 530 ",
                             // An area whose cleaning began counts as cleaned.
                             "end\tcleaned 1\tskipped 0\tpast the table 0\t1.750s",
                         }));
}

// Gives the log one area for each reason it can name in a skip, beside one that is cleaned. C:\A|B
// holds a 2.MSG, yet its path is refused first, and \SRV\V:\X has a drive's root only in its
// middle.
TEST_F(SweepTest, TheLogSaysWhatRanAndWhyEachAreaWasSkipped) {
  Config(kConfig);
  Areas(
      "C:\\1 X\r\nC:\\2 X\r\n"
      "C:\\MSGS\\TECH TECH\r\n"
      "C:\\MSGS\\EMPTY EMPTY\r\n"
      "C:\\GONE\\DIR X\r\n"
      "Q:\\X X\r\n"
      "C:\\A|B X\r\n"
      "\\SRV\\V:\\X X\r\n"
      "C:\\FLOPPY X\r\n");
  Message("C:\\MSGS\\TECH");
  Message("C:\\A|B");
  files_.FaultsOf("C:\\GONE\\DIR\\2.MSG").open = CallResult::System(DosCode::kPathNotFound);
  files_.FaultsOf("Q:\\X\\2.MSG").open = CallResult::System(DosCode::kInvalidDrive);
  files_.FaultsOf("C:\\FLOPPY\\2.MSG").open = CallResult::Device(DeviceCode::kDriveNotReady);
  // A command that ends with a status other than 0 is logged and nothing more: the run goes on,
  // and TECH still gets its Lastread reset after a cleaning command that returned 2.
  starter_.exit_status = 2;
  Run();
  EXPECT_EQ(
      sink_.lines,
      Logged({
          StartLine(),
          "run\tCLS >nul\texit 2\t0.250s",
          "run\tECHO ready\texit 2\t0.250s",
          "run\tPURGE /D14 C:\\\\MSGS\\\\TECH >nul\texit 2\t0.250s",
          "run\tCopy C:\\\\NODE\\\\BSWP.DAT C:\\\\MSGS\\\\TECH\\\\Lastread >nul\texit 2\t0.250s",
          "skip\tC:\\\\MSGS\\\\EMPTY\tno 2.msg",
          "skip\tC:\\\\GONE\\\\DIR\tdirectory missing",
          "skip\tQ:\\\\X\tno such drive",
          "skip\tC:\\\\A|B\tunsafe path",
          "skip\t\\\\SRV\\\\V:\\\\X\tnot from a drive's root",
          "skip\tC:\\\\FLOPPY\t2.msg cannot be read (error 71)",
          "end\tcleaned 1\tskipped 6\tpast the table 0\t2.250s",
      }));
  // The screen is as it ever was, and the operator is not troubled.
  EXPECT_EQ(Row(3), std::string(kMessageLineLeadIn) + "C:\\MSGS\\TECH");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), kClosingLine);
  EXPECT_EQ(display_.unseen, std::vector<std::string>{});
}

// Both kinds of failure, a missing path and an unknown drive, count as a directory that does not
// exist. The number in the message leaves out the first two areas of the list, so four entries
// give "areas: 2".
TEST_F(SweepTest, AnOperatorWithoutTheScreenHearsWhenNoAreaDirectoryExists) {
  struct Case {
    std::vector<std::string> drives;
    std::string start;
    std::string told;
  } cases[] = {
      {{"C:=/srv/node"},
       StartLine(),
       "AREAS.BBS names areas from the third on, but not one of their directories exists "
       "(areas: 2; drives: C:=/srv/node)"},
      {{"C:=srv", "D:=/srv/b"},
       StartLine("C:=srv\tD:=/srv/b"),
       "AREAS.BBS names areas from the third on, but not one of their directories exists "
       "(areas: 2; drives: C:=srv, D:=/srv/b)"},
      {{},
       StartLine("no drives"),
       "AREAS.BBS names areas from the third on, but not one of their directories exists "
       "(areas: 2; no drives)"},
  };
  Config(kConfig);
  Areas("C:\\1 X\r\nC:\\2 X\r\nC:\\GONE\\DIR X\r\nQ:\\X X\r\n");
  files_.FaultsOf("C:\\GONE\\DIR\\2.MSG").open = CallResult::System(DosCode::kPathNotFound);
  files_.FaultsOf("Q:\\X\\2.MSG").open = CallResult::System(DosCode::kInvalidDrive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    drives_ = c.drives;
    // This list and the log lines would otherwise keep what the earlier cases added, and the fixed
    // indexes below would point at the wrong run.
    display_.unseen.clear();
    sink_.lines.clear();
    Run();
    EXPECT_EQ(display_.unseen, std::vector<std::string>{c.told});
    // The start, two commands, two skipped areas, the note and the summary make seven lines, which
    // puts the note at index 5, after the skips it sums up.
    ASSERT_EQ(sink_.lines.size(), 7U);
    EXPECT_EQ(sink_.lines[0], Logged({c.start}).front());
    EXPECT_EQ(sink_.lines[5], Logged({"note\t" + c.told}).front());
  }
  // One directory there, even without its 2.msg, is enough to stay quiet.
  Areas("C:\\1 X\r\nC:\\2 X\r\nC:\\GONE\\DIR X\r\nC:\\MSGS\\EMPTY X\r\n");
  display_.unseen.clear();
  // The missing path set up for C:\GONE\DIR still holds; what differs is C:\MSGS\EMPTY, where only
  // the file is absent.
  Run();
  EXPECT_EQ(display_.unseen, std::vector<std::string>{});
}

TEST_F(SweepTest, AnOperatorWithoutTheScreenHearsWhenNoAreaStartsAtADrivesRoot) {
  Config(kConfig);
  // A tosser's own list: host paths, each holding a :\ only further on.
  Areas("C:\\1 X\r\nC:\\2 X\r\n\\srv\\node\\tech X:\\\r\n/srv/node/chat C:\\\r\n");
  Run();
  // This message takes the place of the one about missing directories and names no drives, because
  // with such paths no directory was looked for.
  EXPECT_EQ(display_.unseen,
            std::vector<std::string>{"AREAS.BBS names areas from the third on, but not one of "
                                     "them starts at a drive's root, as C:\\ does (areas: 2)"});
  // Only the preparatory commands ran; neither of the two areas led to a command.
  EXPECT_EQ(starter_.calls.size(), 2U);
  // One area from a drive's root, even a missing one, is enough to stay quiet.
  Areas("C:\\1 X\r\nC:\\2 X\r\n\\srv\\node\\tech X:\\\r\nC:\\MSGS\\EMPTY X\r\n");
  display_.unseen.clear();
  Run();
  EXPECT_EQ(display_.unseen, std::vector<std::string>{});
}

// Calls RunProgram directly because the fixture's Run passes values that let both checks succeed.
// Each case fails one check and keeps the other in order, so the message can come from that check
// alone.
TEST_F(SweepTest, AFailedStartUpCheckShowsItsMessageAndDoesNothingElse) {
  struct Case {
    int dos_major;
    bool memory_ok;
    std::string_view message;
  } cases[] = {{1, true, kOldDosMessage}, {5, false, kNoMemoryMessage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeDisplay display;
    FakeHandlers handlers;
    FakeFiles files;
    FakeProcessStarter starter;
    // The configuration is there to be read, so the empty list of file calls below shows that the
    // program stopped before trying.
    files.Add("BSWP.CFG", kConfig);
    FakeLogSink sink;
    SweepLog log(&sink, clock_);
    RunProgram({display, handlers, files, starter, environment_, c.dos_major, c.memory_ok, log,
                "/srv/node", drives_});
    EXPECT_EQ(display.messages, std::vector<std::string>{std::string(c.message)});
    // The screen was never taken over.
    EXPECT_TRUE(display.updates.empty());
    EXPECT_TRUE(display.cursor_shown);
    EXPECT_EQ(display.shown_cursor, std::make_pair(0, 0));
    EXPECT_TRUE(files.calls.empty());
    EXPECT_TRUE(starter.calls.empty());
    // The handlers are installed before the checks are made, so this early way out has to withdraw
    // them as well.
    EXPECT_EQ(handlers.calls, (std::vector<std::string>{"install", "withdraw"}));
    // Even a run that never began gets its summary, with all three counts at 0; without commands
    // the time is the single step of 0.250s between the start and the end.
    EXPECT_EQ(sink.lines, Logged({StartLine(), "fatal\t" + std::string(c.message),
                                  "end\tcleaned 0\tskipped 0\tpast the table 0\t0.250s"}));
  }
}

}  // namespace
