/*
 * Runs the built command-line programs with help, version and other arguments and checks their
 * exit status, their output and, for brimsweep, whether a sweep took place. WriteNode lays out a
 * small node, Sweep runs the program on it in a terminal, and Swept reads the node afterwards to
 * tell whether Lastread changed. The order matters, since a sweep overwrites the starting state
 * that Swept relies on. The tests of the other tools write no node.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"
#include "services/version.h"

namespace {

// A node with one cleanable area whose Lastread a sweep resets.
class ProgramInfoTest : public NodeTest {
 protected:
  void WriteNode() const {
    Write("BSWP.CFG", "C:\r\nREM quiet\r\nREM plain\r\nREM clean\r\n");
    Write("AREAS.BBS", "C:\\NET NETMAIL\r\nC:\\BAD BAD\r\nC:\\TECH TECH\r\n");
    Write("BSWP.DAT", "template");
    Write("TECH/2.msg", "a message");
    Write("TECH/Lastread", "old");
  }

  // Runs brimsweep with `arguments` in the node.
  TerminalRun Sweep(const std::vector<std::string>& arguments) const {
    TerminalCommand command = BrimsweepCommand({});
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    return RunInTerminal(command);
  }

  // WriteNode puts "old" in Lastread and "template" in BSWP.DAT, so finding "template" here means
  // that the file was replaced since.
  bool Swept() const { return Read("TECH/Lastread") == "template"; }
};

// What follows a program's name on its version line.
constexpr const char* kVersionLine = " " BRIM_VERSION "\n";

TEST_F(ProgramInfoTest, HelpAndVersionAnswerWithoutSweeping) {
  struct Case {
    std::string argument;
    std::string start;
    std::string end;
  } cases[] = {
      {"--help", "Usage: brimsweep\n", std::string("\n\nbrimsweep") + kVersionLine},
      {"--version", std::string("brimsweep") + kVersionLine,
       std::string("brimsweep") + kVersionLine},
  };
  // One node serves both cases, because neither may change it.
  WriteNode();
  for (const Case& c : cases) {
    TerminalRun run = Sweep({c.argument});
    ASSERT_TRUE(run.finished) << c.argument;
    EXPECT_EQ(run.exit_code, 0) << c.argument;
    // For --version the start and the end are the same line; for --help the end also demands a
    // blank line before the version.
    EXPECT_TRUE(run.standard_output.starts_with(c.start)) << run.standard_output;
    EXPECT_TRUE(run.standard_output.ends_with(c.end)) << run.standard_output;
    EXPECT_EQ(run.standard_error, "") << c.argument;
    // Neither the screen nor the node was touched.
    EXPECT_EQ(run.screen.Row(1).find("Brimsweep version"), std::string::npos) << c.argument;
    EXPECT_FALSE(Swept()) << c.argument;
  }
}

TEST_F(ProgramInfoTest, AnAnswerThatCannotBeWrittenFails) {
  struct Case {
    const char* program;
    int exit_code;
  } cases[] = {{BRIMSWEEP_PATH, 1}, {BRIMCMD_PATH, 1}, {BRIMAREAS_PATH, 2}};
  for (const Case& c : cases) {
    for (const char* option : {"--help", "--version"}) {
      // The shell is needed for the redirection. /dev/full opens normally but fails writes with
      // ENOSPC, so the program must notice the failed write or flush itself to exit with an error.
      std::string line = std::string(c.program) + " " + option + " >/dev/full";
      int status = std::system(line.c_str());
      ASSERT_TRUE(WIFEXITED(status)) << line;
      EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << line;
    }
  }
}

TEST_F(ProgramInfoTest, AnyOtherArgumentsStillSweep) {
  const std::vector<std::string> cases[] = {
      {"-h"}, {"--HELP"}, {"--help", "--version"}, {"/?"}, {"C:\\NODE"},
  };
  for (const auto& arguments : cases) {
    // The sweep of the case before left "template" in Lastread; without a fresh node Swept would
    // be true even if this run did nothing.
    WriteNode();
    TerminalRun run = Sweep(arguments);
    ASSERT_TRUE(run.finished) << arguments[0];
    EXPECT_EQ(run.exit_code, 0) << arguments[0];
    EXPECT_EQ(run.standard_output, "") << arguments[0];
    ExpectHeader(run.screen);
    EXPECT_TRUE(Swept()) << arguments[0];
  }
}

TEST_F(ProgramInfoTest, TheToolsAnswerHelpAndVersion) {
  struct Case {
    std::string program;
    std::string argument;
    int exit_code;
    std::string output;  // its start
    std::string error;
  } cases[] = {
      {BRIMCMD_PATH, "--help", 0, "Usage: brimcmd /C command line\n", ""},
      {BRIMCMD_PATH, "/?", 0, "Usage: brimcmd /C command line\n", ""},
      {BRIMCMD_PATH, "--version", 0, std::string("brimcmd") + kVersionLine, ""},
      // Anything else is refused as before.
      {BRIMCMD_PATH, "--versions", 1, "", "Usage: brimcmd [/C command line]\n"},
      {BRIMAREAS_PATH, "--version", 0, std::string("brimareas") + kVersionLine, ""},
  };
  for (const Case& c : cases) {
    TerminalRun run = RunInTerminal({{c.program, c.argument}, {"PATH=/usr/bin:/bin"}, ""});
    ASSERT_TRUE(run.finished) << c.argument;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.argument;
    EXPECT_TRUE(run.standard_output.starts_with(c.output)) << run.standard_output;
    // starts_with accepts any text when the expected start is empty, so this line is what catches
    // stray output for --versions.
    EXPECT_EQ(run.standard_output.empty(), c.output.empty()) << c.argument;
    EXPECT_EQ(run.standard_error, c.error) << c.argument;
  }
  // After /C, "--help" is a command word like any other.
  TerminalRun run = RunInTerminal({{BRIMCMD_PATH, "/C", "--help"}, {"PATH=/usr/bin:/bin"}, ""});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "Bad command or file name - --help\n");
}

}  // namespace
