#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "fakes/host_files.h"
#include "fakes/test_directory.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "services/command_runner.h"

namespace fs = std::filesystem;

namespace {

class Win32ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char comspec[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("ComSpec", comspec, MAX_PATH), 0U);
    cmd_ = comspec;
    starter_ = OpenPlatformProcessStarter({});
  }

  // Runs `text` through cmd.exe in the test's directory, with `environment`.
  CallResult Run(const std::string& text, const Environment& environment = {}) {
    return starter_->StartAndWait(cmd_,
                                  BuildCommandTail("cd /d " + dir_.Path().string() + "&&" + text),
                                  environment, &exit_status_);
  }
  std::string Read(const std::string& name) const { return ReadHostFile(dir_.Path() / name); }

  TestDirectory dir_{"win32_process"};
  std::string cmd_;
  std::unique_ptr<ProcessStarter> starter_;
  int exit_status_ = -1;
};

TEST_F(Win32ProcessTest, TheTextReachesTheInterpreterAsItStands) {
  ASSERT_TRUE(Run("echo one  two;three=four \"q\">out.txt").Succeeded());
  EXPECT_EQ(Read("out.txt"), "one  two;three=four \"q\"\r\n");
  EXPECT_EQ(exit_status_, 0);
  // The interpreter's exit code is handed back, and is no failure.
  EXPECT_TRUE(Run("exit 7").Succeeded());
  EXPECT_EQ(exit_status_, 7);
}

// COPY must never stop to ask whether it may overwrite: the question would be
// invisible behind ">nul" and the sweep would wait for ever.
TEST_F(Win32ProcessTest, ChildrenGetCopyCmdYesInPlaceOfTheCallers) {
  Environment environment = ProgramEnvironment();
  environment.emplace_back("Brim_Mark=from the caller");
  environment.emplace_back("COPYCMD=/-Y");
  std::ofstream(dir_.Path() / "bswp.dat", std::ios::binary) << "template";
  std::ofstream(dir_.Path() / "lastread", std::ios::binary) << "old";
  ASSERT_TRUE(Run("Copy BSWP.DAT Lastread >nul", environment).Succeeded());
  EXPECT_EQ(Read("lastread"), "template");

  ASSERT_TRUE(Run("set>env.txt", environment).Succeeded());
  std::string seen = Read("env.txt");
  // Every other name as it was given.
  EXPECT_NE(seen.find("Brim_Mark=from the caller\r\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("COPYCMD=/Y\r\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("/-Y"), std::string::npos) << seen;

  // Also without any COPYCMD, and with an environment of nothing else.
  ASSERT_TRUE(Run("set>env.txt").Succeeded());
  EXPECT_NE(Read("env.txt").find("COPYCMD=/Y\r\n"), std::string::npos);
}

TEST_F(Win32ProcessTest, FailedStartsGiveTheirDosCodes) {
  std::ofstream(dir_.Path() / "plain.exe") << "not a program\n";
  struct Case {
    std::string program;
    int code;
  } cases[] = {
      {"", 3},
      {"Q:\\BIN\\CMD.EXE", 3},
      {(dir_.Path() / "missing.exe").string(), 2},
      {(dir_.Path() / "nodir" / "cmd.exe").string(), 3},
      {(dir_.Path() / "plain.exe").string(), 11},
      // Names are taken as they stand, never searched for.
      {"cmd.exe", 2},
  };
  for (const Case& c : cases) {
    int exit_status = 99;
    CallResult result =
        starter_->StartAndWait(c.program, BuildCommandTail("exit 0"), {}, &exit_status);
    EXPECT_EQ(exit_status, 99) << c.program;
    EXPECT_TRUE(result.failed) << c.program;
    EXPECT_EQ(result.system_code, c.code) << c.program;
    EXPECT_EQ(result.device_code, -1) << c.program;
  }
}

}  // namespace
