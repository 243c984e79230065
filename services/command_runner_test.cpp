/*
 * Tests how a command text becomes a tail, how the interpreter's name is picked from the
 * environment, and how CommandRunner starts it. The two free functions are checked with tables.
 * The runner is driven through a fixture of fakes that share one display, error state and log, and
 * then through the platform's own starter with a recording script as COMSPEC. Errors come back
 * from the fixture's Run as values, so a test can look at their number and site and at the state
 * left behind.
 */
#include "services/command_runner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_display.h"
#include "fakes/fake_handlers.h"
#include "fakes/fake_log.h"
#include "fakes/fake_process.h"
#include "fakes/recording_interpreter.h"

namespace {

// The count is the text's length plus 3 for "/C" and the blank: the Copy line has 40 characters,
// so its count is 43, or 0x2B. The expected tails are string literals with the s suffix because a
// plain literal would end at its first zero byte, and the tail for the empty text begins with one.
TEST(BuildCommandTailTest, CountSlashCTextCarriageReturnAndZero) {
  using namespace std::string_literals;
  std::string a123(123, 'a');
  std::string a124(124, 'a');
  // 252 is the last length whose count is exact, 252 + 3 = 255; with 253 the sum is 256 and no
  // longer fits in a byte.
  std::string a252(252, 'a');
  std::string a253(253, 'a');
  std::string a255(255, 'a');
  std::string a5000(5000, 'a');
  struct Case {
    std::string text;
    std::string tail;
  } cases[] = {
      {"", "\x00\r\0"s},
      {" >nul", "\x08/C  >nul\r\0"s},
      {"CLS", "\x06/C CLS\r\0"s},
      {"Copy C:\\NODE\\BSWP.DAT C:\\A\\Lastread >nul",
       "\x2B/C Copy C:\\NODE\\BSWP.DAT C:\\A\\Lastread >nul\r\0"s},
      // The longest text the DOS tail holds whole.
      {a123, "\x7E/C "s + a123 + "\r\0"s},
      // Longer ones are carried whole; the count saturates at 255.
      {a124, "\x7F/C "s + a124 + "\r\0"s},
      {a252, "\xFF/C "s + a252 + "\r\0"s},
      {a253, "\xFF/C "s + a253 + "\r\0"s},
      {a255, "\xFF/C "s + a255 + "\r\0"s},
      {a5000, "\xFF/C "s + a5000 + "\r\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildCommandTail(c.text), c.tail) << c.text.size() << " " << c.text.substr(0, 20);
  }
}

// XCOMSPEC fails on its first seven characters. COMSPECS passes those but has an S as its eighth,
// where "=" or a blank is needed, and the search goes on to the next entry. In "COMSPEC =C:\B" the
// blank is the separator, so the "=" belongs to the name. A bare COMSPEC ends the search with an
// empty name, even with a fuller entry behind it.
TEST(FindInterpreterTest, TheFirstEntryNamedExactlyComspec) {
  struct Case {
    Environment environment;
    std::optional<std::string> name;
  } cases[] = {
      {{}, std::nullopt},
      {{"PATH=/bin"}, std::nullopt},
      {{"comspec=C:\\BIN\\BRIMCMD"}, std::nullopt},
      {{"XCOMSPEC=C:\\A", "COMSPECS=C:\\B"}, std::nullopt},
      {{"COMSPEC=C:\\BIN\\BRIMCMD"}, "C:\\BIN\\BRIMCMD"},
      {{"COMSPECX=C:\\A", "COMSPEC=C:\\B"}, "C:\\B"},
      {{"COMSPEC=C:\\A", "COMSPEC=C:\\B"}, "C:\\A"},
      // Leading blanks go, tabs and trailing blanks stay.
      {{"COMSPEC=  C:\\B  "}, "C:\\B  "},
      {{"COMSPEC=\tC:\\B"}, "\tC:\\B"},
      // A blank may stand for the "="; what follows it is the name.
      {{"COMSPEC C:\\B"}, "C:\\B"},
      {{"COMSPEC =C:\\B"}, "=C:\\B"},
      {{"COMSPEC="}, ""},
      {{"COMSPEC", "COMSPEC=C:\\B"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInterpreter(c.environment), c.name)
        << (c.environment.empty() ? "(empty)" : c.environment.front());
  }
}

// The runner as the run uses it, on a display in memory.
class CommandRunnerTest : public ::testing::Test {
 protected:
  // The Console constructor already calls the display, so display_ and errors_ must be declared
  // before console_; members are built in the order of their declaration.
  CommandRunnerTest() : console_(display_, errors_) {}

  // Runs `text` with `starter`; the error it raised, if any.
  std::optional<FatalError> Run(ProcessStarter& starter, std::string_view text,
                                Site site = Site::kPreCommand) {
    // A new runner for each call, on the fixture's shared fakes. It refers to environment_, so a
    // test changes COMSPEC by assigning that member before it calls Run.
    CommandRunner runner(starter, handlers_, console_, errors_, environment_, log_);
    try {
      runner.RunCommandLine(text, site);
    } catch (const FatalError& error) {
      return error;
    }
    return std::nullopt;
  }

  FakeDisplay display_;
  ErrorState errors_;
  Console console_;
  FakeHandlers handlers_;
  Environment environment_ = {"COMSPEC=C:\\BIN\\BRIMCMD"};
  FakeLogSink sink_;
  FakeLogClock clock_;
  SweepLog log_{&sink_, clock_};
};

// Covers three outcomes: an interpreter that ran, one that failed to start, and no COMSPEC at all.
// An exit status of 7 is logged but raises nothing; the other two raise, and their log lines are
// written before the error goes up.
TEST_F(CommandRunnerTest, LogsEachCommandWithTheInterpretersOutcome) {
  FakeProcessStarter starter;
  starter.exit_status = 7;
  EXPECT_EQ(Run(starter, "PURGE\tC:\\MSGS\\TECH >nul"), std::nullopt);
  starter.result = CallResult::System(DosCode::kFileNotFound);
  EXPECT_TRUE(Run(starter, "ECHO ready").has_value());
  environment_ = {"PATH=/bin"};
  EXPECT_TRUE(Run(starter, "CLS >nul").has_value());
  // The clock moves on by a quarter of a second at each reading.
  EXPECT_EQ(
      sink_.lines,
      (std::vector<std::string>{
          "2026-12-25 04:15:00\tbrimsweep\trun\tPURGE\\tC:\\\\MSGS\\\\TECH >nul\texit 7\t0.250s",
          "2026-12-25 04:15:00\tbrimsweep\trun\tECHO ready\tnot started\t0.250s",
          "2026-12-25 04:15:00\tbrimsweep\trun\tCLS >nul\tnot started\t0.250s",
      }));
}

// Checks the order around a start: handlers withdrawn and cursor shown before it, handlers
// installed and cursor hidden after it. The state in between can be seen only from inside the
// start, which is what the during callback is for.
TEST_F(CommandRunnerTest, HandsOverHandlersAndScreenAroundTheStart) {
  console_.MoveCursor(5, 7, Site::kHeader);
  console_.WriteText("pending");
  std::vector<std::string> trace;
  FakeProcessStarter starter;
  starter.trace = &trace;
  handlers_.trace = &trace;
  bool shown_during = false;
  bool written_before = false;
  starter.during = [&] {
    shown_during = display_.cursor_shown;
    written_before = !display_.updates.empty();
    // "pending" is 7 characters written from column 7, so the cursor stands at column 14.
    EXPECT_EQ(display_.shown_cursor, std::make_pair(5, 14));
    EXPECT_FALSE(handlers_.Installed());
  };
  handlers_.Install();
  // Drops the install made by the test itself, so the trace holds the runner's calls alone.
  trace.clear();

  EXPECT_EQ(Run(starter, "ECHO ready"), std::nullopt);
  EXPECT_EQ(trace, (std::vector<std::string>{"withdraw", "start", "install"}));
  EXPECT_TRUE(shown_during);
  EXPECT_TRUE(written_before);
  EXPECT_FALSE(display_.cursor_shown);
  EXPECT_TRUE(handlers_.Installed());
  // The console's own cursor is untouched.
  EXPECT_EQ(std::make_pair(console_.Row(), console_.Column()), std::make_pair(5, 14));
  ASSERT_EQ(starter.calls.size(), 1U);
  EXPECT_EQ(starter.calls[0].program, "C:\\BIN\\BRIMCMD");
  EXPECT_EQ(starter.calls[0].tail, BuildCommandTail("ECHO ready"));
  EXPECT_EQ(starter.calls[0].environment, environment_);
}

TEST_F(CommandRunnerTest, WithoutComspecNothingIsTouched) {
  environment_ = {"PATH=/bin", "comspec=C:\\BIN\\BRIMCMD"};
  FakeProcessStarter starter;
  // Setting up the console may already have updated the display, so the count is compared with
  // this one and not with zero.
  std::size_t updates = display_.updates.size();
  std::optional<FatalError> error = Run(starter, "CLS >nul", Site::kQuietPreCommand);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 5);
  EXPECT_EQ(error->location, static_cast<std::int32_t>(Site::kQuietPreCommand));
  EXPECT_TRUE(starter.calls.empty());
  EXPECT_TRUE(handlers_.calls.empty());
  EXPECT_EQ(display_.updates.size(), updates);
  // Rows and columns count from 1, so 0, 0 is no place the console could have shown the cursor at.
  EXPECT_EQ(display_.shown_cursor, std::make_pair(0, 0));
}

// The last number of each result is the recorded fault, with -1 for none. Without a fault the
// start's code decides, 2 giving error 53 and 8 giving 7. With one, the fault decides, so code 2
// together with fault 2 gives 71.
TEST_F(CommandRunnerTest, AFaultOutweighsTheStartsOwnOutcome) {
  struct Case {
    CallResult result;
    int number;
  } cases[] = {
      {{true, 2, -1}, 53},
      {{true, 8, -1}, 7},
      {{true, 2, 2}, 71},   // a fault and a failed start: the fault
      {{false, 0, 0}, 70},  // a fault during a start that succeeded
  };
  for (const Case& c : cases) {
    FakeProcessStarter starter;
    starter.result = c.result;
    // The fake handlers live through all the cases and their count keeps growing, so each case
    // compares with its own starting value.
    int installs = handlers_.installs;
    std::optional<FatalError> error = Run(starter, "PURGE", Site::kCleanCommand);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, c.number);
    EXPECT_EQ(error->location, static_cast<std::int32_t>(Site::kCleanCommand));
    // Taken back before the error went up.
    EXPECT_EQ(handlers_.installs, installs + 1);
    EXPECT_FALSE(display_.cursor_shown);
  }
}

// The runner with this platform's starter and a script for the interpreter.
class RealInterpreterTest : public CommandRunnerTest {
 protected:
  void SetUp() override {
    // Set before the starter is opened, since the starter is given this environment. BRIM_MARK
    // lets the script report whether the program's variables reached it.
    environment_ = {"COMSPEC=" + interpreter_.Script(), "BRIM_MARK=the program's own"};
    starter_ = OpenPlatformProcessStarter(environment_);
  }

  RecordingInterpreter interpreter_;
  std::unique_ptr<ProcessStarter> starter_;
};

TEST_F(RealInterpreterTest, ThePreparatoryLinesArriveExactly) {
  // 275 characters, well past the 252 that the count byte can describe. The path and " >nul" come
  // last, so a text cut at 255 would lose them.
  std::string long_text = std::string(250, 'x') + "12345" + " C:\\MSGS\\ABCDEF >nul";
  EXPECT_EQ(Run(*starter_, "CLS >nul", Site::kQuietPreCommand), std::nullopt);
  EXPECT_EQ(Run(*starter_, "ECHO  ready ", Site::kPreCommand), std::nullopt);
  EXPECT_EQ(Run(*starter_, " >nul", Site::kQuietPreCommand), std::nullopt);
  EXPECT_EQ(Run(*starter_, "", Site::kPreCommand), std::nullopt);
  EXPECT_EQ(Run(*starter_, long_text, Site::kPreCommand), std::nullopt);

  // The script's exit status of 3 went unnoticed.
  auto starts = interpreter_.Starts();
  ASSERT_EQ(starts.size(), 5U);
  EXPECT_EQ(starts[0].arguments, (std::vector<std::string>{"/C", "CLS >nul"}));
  EXPECT_EQ(starts[1].arguments, (std::vector<std::string>{"/C", "ECHO  ready "}));
  EXPECT_EQ(starts[2].arguments, (std::vector<std::string>{"/C", " >nul"}));
  // The tail of an empty text has no "/C", so the interpreter is started without arguments.
  EXPECT_TRUE(starts[3].arguments.empty());
  EXPECT_EQ(starts[4].arguments, (std::vector<std::string>{"/C", long_text}));
  for (const auto& start : starts) {
    EXPECT_EQ(start.cwd, std::filesystem::current_path().string());
    EXPECT_EQ(start.mark, "the program's own");
  }
  // One withdrawal and one install for each of the five starts, the empty command included.
  EXPECT_EQ(handlers_.withdrawals, 5);
  EXPECT_EQ(handlers_.installs, 5);
}

// A missing file in an existing directory gives 53, a missing directory gives 76. An empty
// interpreter name is still passed to the starter and fails there with 53, unlike an absent
// COMSPEC, which raises 5 without a start.
TEST_F(RealInterpreterTest, AnInterpreterThatCannotStartIsAnError) {
  std::string dir = interpreter_.Dir().string();
  struct Case {
    std::string comspec;
    int number;
  } cases[] = {
      {"COMSPEC=" + dir + "/missing.sh", 53},
      {"COMSPEC=" + dir + "/none/record.sh", 76},
      {"COMSPEC=", 53},
      {"COMSPEC", 53},
      {"COMSPEC=Q:\\BIN\\BRIMCMD", 53},
  };
  for (const Case& c : cases) {
    environment_ = {c.comspec};
    std::optional<FatalError> error = Run(*starter_, "ECHO", Site::kResetCommand);
    ASSERT_TRUE(error.has_value()) << c.comspec;
    EXPECT_EQ(error->number, c.number) << c.comspec;
    EXPECT_EQ(error->location, static_cast<std::int32_t>(Site::kResetCommand));
    // The last call seen by the handlers is the install, so they were taken back although nothing
    // ran.
    EXPECT_EQ(handlers_.calls.back(), "install") << c.comspec;
  }
  EXPECT_TRUE(interpreter_.Starts().empty());
}

}  // namespace
