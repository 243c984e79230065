// brimareas as a program: its operands, standard streams and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

using BrimareasProgramTest = NodeTest;

// The exit codes form a scale: 0 when some area was converted, even if another was left out; 1
// when none was; 2 when the operands are wrong or the input cannot be read.
TEST_F(BrimareasProgramTest, ConvertsAsAFilter) {
  // Only /srv/node is mapped, to C:, so /srv/node/a becomes C:\a while /srv/other/b is reported by
  // its line number, 3. The first line names no directory and passes through with just its line
  // end changed to CR LF. With -n, the netmail area goes between that line and the first converted
  // area.
  Write("areas.host", "Origin\n/srv/node/a A\n/srv/other/b B\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string standard_output;
    std::string standard_error;
  } cases[] = {
      {{"areas.host"},
       0,
       "Origin\r\nC:\\a A\r\n",
       "brimareas: line 3: /srv/other/b: no DOS drive maps this directory (set DOS_DRIVE_X to it "
       "or a parent); left out\n"},
      {{"-n", "/srv/node/net", "areas.host", "-"},
       0,
       "Origin\r\nC:\\net NETMAIL\r\nC:\\a A\r\n",
       "brimareas: line 3: /srv/other/b: no DOS drive maps this directory (set DOS_DRIVE_X to it "
       "or a parent); left out\n"},
      {{"-"}, 1, "", "brimareas: no area converted\n"},
      {{"missing.host"}, 2, "", "brimareas: cannot read missing.host: No such file or directory\n"},
      {{"--bad"}, 2, "", "brimareas: option --bad needs a directory\nTry 'brimareas --help'.\n"},
      {{"a", "b", "c"}, 2, "", "brimareas: too many operands: c\nTry 'brimareas --help'.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {BRIMAREAS_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The program starts in the node's directory, so areas.host and missing.host are found, or
    // missed, there.
    DetachedRun run = RunDetached({argv, {"DOS_DRIVE_C=/srv/node"}, Host("").string()});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
    EXPECT_EQ(run.standard_output, c.standard_output) << c.args[0];
    EXPECT_EQ(run.standard_error, c.standard_error) << c.args[0];
  }
}

TEST_F(BrimareasProgramTest, ReplacesAFileOutputWholeKeepingItsPermissions) {
  Write("areas.host", "/srv/node/a A\n");
  Write("AREAS.BBS", "the old list\n");
  // Set before the run, so that an output file made anew with other permissions would fail the
  // check below.
  fs::permissions(Host("AREAS.BBS"), fs::perms::owner_read | fs::perms::owner_write);
  DetachedRun run = RunDetached(
      {{BRIMAREAS_PATH, "areas.host", "AREAS.BBS"}, {"DOS_DRIVE_C=/srv/node"}, Host("").string()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(Read("AREAS.BBS"), "C:\\a A\r\n");
  EXPECT_EQ(fs::status(Host("AREAS.BBS")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // Just the input and the output remain: replacing the list leaves no extra file beside them.
  EXPECT_EQ(Snapshot().size(), 2U);

  // No directory to put it in: the old file stays.
  run = RunDetached({{BRIMAREAS_PATH, "areas.host", "none/AREAS.BBS"},
                     {"DOS_DRIVE_C=/srv/node"},
                     Host("").string()});
  // An output that cannot be written gives the same code as an input that cannot be read.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_error,
            "brimareas: cannot write none/AREAS.BBS: No such file or directory\n");
}

TEST_F(BrimareasProgramTest, HelpGoesToStandardOutput) {
  // No drive is mapped here, so help must not depend on one. It goes to standard output with code
  // 0, unlike the usage errors above, which go to standard error with code 2.
  DetachedRun run = RunDetached({{BRIMAREAS_PATH, "--help"}, {}, Host("").string()});
  EXPECT_EQ(run.exit_code, 0);
  // Just the start and one option are compared, so the rest of the help text can be reworded
  // without breaking this test.
  EXPECT_TRUE(run.standard_output.starts_with("Usage: brimareas [OPTION]... [INPUT [OUTPUT]]\n"));
  EXPECT_NE(run.standard_output.find("--netmail=DIR"), std::string::npos);
  EXPECT_EQ(run.standard_error, "");
}

}  // namespace
