#include "platform/descriptors_posix.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Write("lastread", "old\n"); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_.Path() / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_.Path() / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Target() const { return (dir_.Path() / "lastread").string(); }

  TestDirectory dir_{"replace_file"};
};

TEST_F(ReplaceFileTest, ReplacesALinkItselfAndKeepsAFileItsMode) {
  Write("elsewhere", "elsewhere\n");
  fs::remove(Target());
  fs::create_symlink(dir_.Path() / "elsewhere", Target());
  Replacement done = ReplaceFile(Target(), [](int fd) { return WriteAll(fd, "new\n") ? 0 : 1; });
  EXPECT_EQ(done.error, 0);
  EXPECT_EQ(Read("lastread"), "new\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Target())));
  EXPECT_EQ(Read("elsewhere"), "elsewhere\n");

  fs::permissions(Target(), fs::perms::owner_read | fs::perms::owner_write);
  done = ReplaceFile(Target(), [](int fd) { return WriteAll(fd, "newer\n") ? 0 : 1; });
  EXPECT_EQ(done.error, 0);
  EXPECT_EQ(Read("lastread"), "newer\n");
  EXPECT_EQ(fs::status(Target()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(), (std::vector<std::string>{"elsewhere", "lastread"}));
}

// A failure while the contents are written leaves the old file and nothing else.
TEST_F(ReplaceFileTest, AFailedFillLeavesTheOldFileAlone) {
  Replacement done = ReplaceFile(Target(), [](int fd) { return WriteAll(fd, "part") ? EIO : 1; });
  EXPECT_EQ(done.error, EIO);
  EXPECT_FALSE(done.no_temporary);
  EXPECT_EQ(Read("lastread"), "old\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"lastread"});
}

// Where the new file cannot be left unnamed (here: no /proc to name it
// through), it has a name from the start, and an end signal that arrives
// while it is written removes it before the process ends by the signal.
TEST_F(ReplaceFileTest, WithoutAnUnnamedFileAnEndSignalStillLeavesNothing) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    pid_t pid = fork();
    if (pid == 0) {
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      // /proc hidden in a mount namespace of the child's own.
      bool hidden = ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
      if (!hidden) {
        _exit(2);
      }
      ReplaceFile(Target(), [&](int fd) {
        WriteAll(fd, "part");
        ::raise(signal_number);
        return 0;
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
      GTEST_SKIP() << "cannot hide /proc here (needs root and mount namespaces)";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_EQ(Read("lastread"), "old\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"lastread"});
  }
}

}  // namespace
