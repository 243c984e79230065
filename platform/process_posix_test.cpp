/*
 * Starts a real recording script through the platform's process starter and checks what reached
 * it: arguments, current directory and environment. The fixture puts the script in a mapped drive
 * C, so that the same file can be named by its host path or by a DOS name. Failed starts are
 * checked by their DOS code, and by the absence of any recorded start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/recording_interpreter.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEchoTail("\x07/C ECHO\r\0", 9);

class ProcessStarterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(interpreter_.Dir() / "Bin");
    // The mixed case on disk makes the test with the name "C:\BIN\RECORD.SH" depend on a lookup
    // that ignores case.
    fs::rename(interpreter_.Script(), interpreter_.Dir() / "Bin" / "Record.sh");
    program_ = (interpreter_.Dir() / "Bin" / "Record.sh").string();
    // The starter takes its drive mapping from this environment, and the child receives it too,
    // which the mark makes visible.
    environment_ = {"DOS_DRIVE_C=" + interpreter_.Dir().string(), "BRIM_MARK=from the caller"};
    starter_ = OpenPlatformProcessStarter(environment_);
  }

  CallResult Start(const std::string& program, std::string_view tail) {
    return starter_->StartAndWait(program, tail, environment_, &exit_status_);
  }

  RecordingInterpreter interpreter_;
  std::string program_;
  Environment environment_;
  std::unique_ptr<ProcessStarter> starter_;
  // 99 differs from the script's status of 3, so an exit status that was never written shows up.
  int exit_status_ = 99;
};

// The tail's count byte is not trusted: a long text saturates it at 255.
TEST_F(ProcessStarterTest, TheTailBecomesTheInterpreterArguments) {
  std::string long_text(255, 'x');
  // Builds a tail from a count, the text and the closing carriage return and zero byte. The count
  // is given separately so that it can disagree with the text: the long case has 258 characters
  // but a count of 255.
  auto tail = [](char count, std::string_view body) {
    return count + std::string(body) + std::string("\r\0", 2);
  };
  struct Case {
    std::string tail;
    std::vector<std::string> arguments;
  } cases[] = {
      {tail('\x1F', "/C PURGE /D14 C:\\MSGS\\TECH >nul"), {"/C", "PURGE /D14 C:\\MSGS\\TECH >nul"}},
      {tail('\x08', "/C  >nul"), {"/C", " >nul"}},
      {tail('\x0B', "/C  two  \t "), {"/C", " two  \t "}},
      {tail('\xFF', "/C " + long_text), {"/C", long_text}},
      {tail('\0', ""), {}},
  };
  for (const Case& c : cases) {
    // Reset for each row, so that a 3 left by the row before cannot pass for this one's.
    exit_status_ = 99;
    EXPECT_TRUE(Start(program_, c.tail).Succeeded());
    // The recording interpreter always exits with status 3.
    EXPECT_EQ(exit_status_, 3);
  }
  auto starts = interpreter_.Starts();
  ASSERT_EQ(starts.size(), std::size(cases));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i].arguments, cases[i].arguments) << i;
    EXPECT_EQ(starts[i].cwd, fs::current_path().string());
    EXPECT_EQ(starts[i].mark, "from the caller");
  }
}

TEST_F(ProcessStarterTest, ADosStyleNameGoesThroughTheDriveMapping) {
  EXPECT_TRUE(Start("C:\\BIN\\RECORD.SH", kEchoTail).Succeeded());
  EXPECT_EQ(interpreter_.Starts().size(), 1U);
}

TEST_F(ProcessStarterTest, FailedStartsGiveTheirDosCodes) {
  fs::path dir = interpreter_.Dir();
  std::ofstream(dir / "plain.txt") << "not a program\n";
  // Executable but in no format the loader knows: it must not be handed to a
  // shell instead.
  std::ofstream(dir / "noformat") << "touch '" << (dir / "ran").string() << "'\n";
  fs::permissions(dir / "noformat", fs::perms::owner_all);

  // Code 2 means that the directory exists but the file does not, and 3 that the directory is
  // missing too. The empty name gives 2 because its directory is taken as ".", which exists. Drive
  // Q has no mapping, so the lookup fails with 15 before anything is started.
  struct Case {
    std::string program;
    int code;
  } cases[] = {
      {(dir / "Bin" / "missing.sh").string(), 2},
      {(dir / "NoDir" / "record.sh").string(), 3},
      {"C:\\BIN\\MISSING.SH", 2},
      {"C:\\NODIR\\RECORD.SH", 3},
      {"Q:\\RECORD.SH", 15},
      {"", 2},
      {(dir / "Bin").string(), 5},
      {(dir / "noformat").string(), 11},
      // Too long for the host: not a missing directory.
      {std::string(5000, 'x'), 0},
  };
  // Index 6 is the row that tries to run a directory; a change in the order of the table must be
  // followed here.
  if (::geteuid() != 0) {
    // Root may open anything, but runs only what has an execute bit.
    cases[6] = {(dir / "plain.txt").string(), 5};
  }
  for (const Case& c : cases) {
    exit_status_ = 99;
    CallResult result = Start(c.program, kEchoTail);
    EXPECT_EQ(exit_status_, 99) << c.program;
    EXPECT_TRUE(result.failed) << c.program;
    EXPECT_EQ(result.system_code, c.code) << c.program;
    EXPECT_EQ(result.device_code, -1) << c.program;
  }
  // A failed start must not have run the script, nor have run "noformat" as shell text, which
  // would have created "ran".
  EXPECT_TRUE(interpreter_.Starts().empty());
  EXPECT_FALSE(fs::exists(dir / "ran"));
}

}  // namespace
