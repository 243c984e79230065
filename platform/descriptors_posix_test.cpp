#include "platform/descriptors_posix.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/host_files.h"
#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Write("lastread", "old\n"); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_.Path() / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return ReadHostFile(dir_.Path() / name); }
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

// A link to what is neither a file nor a directory (a FIFO here, a device as
// often) is refused like a directory.
TEST_F(ReplaceFileTest, ADirectoryOrALinkToAFifoIsRefusedAndAReadOnlyFileKept) {
  auto fill = [](int fd) { return WriteAll(fd, "new\n") ? 0 : EIO; };
  fs::create_directory(dir_.Path() / "dir");
  ASSERT_EQ(::mkfifo((dir_.Path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_.Path() / "fifo", dir_.Path() / "link");
  Write("readonly", "old\n");
  fs::permissions(dir_.Path() / "readonly", fs::perms::owner_read);
  struct Case {
    std::string name;
    Replacing how;
    int error;
  } cases[] = {
      {"dir", Replacing::kNotAFile, EISDIR},
      {"link", Replacing::kNotAFile, EINVAL},
      {"readonly", Replacing::kReadOnly, EACCES},
  };
  for (const Case& c : cases) {
    std::string target = (dir_.Path() / c.name).string();
    EXPECT_EQ(HowReplaced(target), c.how) << c.name;
    Replacement done = ReplaceFile(target, fill);
    EXPECT_EQ(done.how, c.how) << c.name;
    EXPECT_EQ(done.error, c.error) << c.name;
  }
  EXPECT_TRUE(fs::is_empty(dir_.Path() / "dir"));
  EXPECT_TRUE(fs::is_symlink(dir_.Path() / "link"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_.Path() / "fifo")));
  EXPECT_EQ(Read("readonly"), "old\n");
}

// What SIGKILL left of an earlier replacement goes; anything that is not
// surely such a leftover stays.
TEST_F(ReplaceFileTest, AReplacementRemovesTheHourOldLeftoversOfEarlierOnes) {
  auto age = [&](const std::string& name) {
    fs::last_write_time(dir_.Path() / name,
                        fs::file_time_type::clock::now() - std::chrono::minutes(61));
  };
  std::vector<std::string> kept = {".brim-fresh1", ".brim-short",  ".brim-toolong",
                                   ".brim-ab-de9", ".brim-dirdir", ".brim-linkln",
                                   "lastread",     "x.brim-aB3dE9"};
  for (const char* name : {".brim-aB3dE9", ".brim-fresh1", ".brim-short", ".brim-toolong",
                           ".brim-ab-de9", "x.brim-aB3dE9"}) {
    Write(name, "copy\n");
  }
  fs::create_directory(dir_.Path() / ".brim-dirdir");
  fs::create_symlink(dir_.Path() / "lastread", dir_.Path() / ".brim-linkln");
  for (const char* name : {".brim-aB3dE9", ".brim-short", ".brim-toolong", ".brim-ab-de9",
                           ".brim-dirdir", "x.brim-aB3dE9"}) {
    age(name);
  }
  if (::geteuid() == 0) {
    Write(".brim-other1", "another user's\n");
    age(".brim-other1");
    ASSERT_EQ(::chown((dir_.Path() / ".brim-other1").c_str(), 4242, 4242), 0);
    kept.push_back(".brim-other1");
  }
  Replacement done = ReplaceFile(Target(), [](int fd) { return WriteAll(fd, "new\n") ? 0 : EIO; });
  EXPECT_EQ(done.error, 0);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(), kept);
}

// The area's directory swapped for a link to a directory outside the drive,
// over and over, while its Lastread is replaced: the file outside is never
// touched, and each replacement lands in the area or fails.
TEST_F(ReplaceFileTest, BeneathItsRootALinkSwappedInIsNeverFollowed) {
  const fs::path root = dir_.Path() / "drive";
  fs::create_directories(root / "area");
  fs::create_directories(dir_.Path() / "outside");
  Write("outside/lastread", "precious\n");
  fs::create_directory_symlink(dir_.Path() / "outside", root / "swap");
  const std::string area = (root / "area").string();
  const std::string swap = (root / "swap").string();
  const std::string real = (root / "real").string();
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) {
      // Each rename puts the directory or the link in place at once.
      std::rename(area.c_str(), real.c_str());
      std::rename(swap.c_str(), area.c_str());
      std::rename(area.c_str(), swap.c_str());
      std::rename(real.c_str(), area.c_str());
    }
  });
  int replaced = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    Replacement result = ReplaceFileBeneath(root.string(), area + "/lastread", [](int fd) {
      return WriteAll(fd, "template\n") ? 0 : EIO;
    });
    replaced += result.error == 0 ? 1 : 0;
  }
  done = true;
  swapper.join();
  EXPECT_EQ(Read("outside/lastread"), "precious\n");
  EXPECT_GT(replaced, 0);
  std::vector<std::string> outside;
  for (const auto& entry : fs::directory_iterator(dir_.Path() / "outside")) {
    outside.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(outside, std::vector<std::string>{"lastread"});
}

}  // namespace
