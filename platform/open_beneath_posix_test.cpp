/*
 * Runs the same tests once for each way of OpenBeneath, on a real directory tree with links
 * planted in it. The fixture's Open turns a result into text, either the file's content or the
 * errno, so that one comparison shows both whether an open succeeded and which file it reached.
 * The last test changes the tree from a second thread while the first keeps opening files in it.
 */
#include "platform/open_beneath_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

// A drive with a file, beside a directory outside it, and links from the
// drive to both.
class OpenBeneathTest : public ::testing::TestWithParam<BeneathWay> {
 protected:
  void SetUp() override {
    // Asking for kKernel where openat2 is missing would fail every open, so these runs are
    // skipped; the kComponents runs need no such check.
    if (GetParam() == BeneathWay::kKernel && AvailableBeneathWay() != BeneathWay::kKernel) {
      GTEST_SKIP() << "this kernel has no openat2";
    }
    fs::create_directories(root_ / "drive/a");
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "drive/a/file") << "inside";
    std::ofstream(root_ / "outside/secret") << "secret";
    fs::create_directory_symlink(root_ / "outside", root_ / "drive/out");
    fs::create_symlink(root_ / "outside/secret", root_ / "drive/secret");
    // This link stays inside the drive, which shows that links are refused as such and not merely
    // for leading outside.
    fs::create_directory_symlink(root_ / "drive/a", root_ / "drive/near");
    fs::create_directory_symlink(root_ / "drive", root_ / "linked");
  }

  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  // What reading the descriptor gives, or "errno N" when the open failed.
  std::string Open(const std::string& root, const std::string& path, int flags = O_RDONLY) const {
    int fd = OpenBeneath(Host(root), Host(path), flags, 0644, GetParam());
    if (fd < 0) {
      return "errno " + std::to_string(errno);
    }
    char buffer[64] = {};
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  }

  // dir_ must be declared before root_, which is initialized from it.
  TestDirectory dir_{"open_beneath"};
  const fs::path root_ = dir_.Path();
};

// The two ways report a link in the middle of a path differently: openat2 gives ELOOP, while the
// walk opens the link with O_DIRECTORY and O_NOFOLLOW and gets ENOTDIR. A link as the last
// component gives ELOOP both ways. A linked root gives ENOTDIR both ways, since the root is opened
// by the same code. The path with ".." passes the prefix comparison, so its EXDEV comes from the
// resolving stage.
TEST_P(OpenBeneathTest, NothingLeadsOutOfTheRoot) {
  struct Case {
    const char* root;
    const char* path;
    std::string result;
  } cases[] = {
      {"drive", "drive/a/file", "inside"},
      {"drive", "drive//a/file", "inside"},
      {"drive/a", "drive/a/file", "inside"},
      // Links are never followed: the lookup gave a path without any, so a
      // link there now was put there since.
      {"drive", "drive/secret", "errno " + std::to_string(ELOOP)},
      {"drive", "drive/out/secret",
       GetParam() == BeneathWay::kKernel ? "errno " + std::to_string(ELOOP)
                                         : "errno " + std::to_string(ENOTDIR)},
      {"drive", "drive/near/file",
       GetParam() == BeneathWay::kKernel ? "errno " + std::to_string(ELOOP)
                                         : "errno " + std::to_string(ENOTDIR)},
      {"linked", "linked/a/file", "errno " + std::to_string(ENOTDIR)},
      {"drive", "outside/secret", "errno " + std::to_string(EXDEV)},
      {"drive", "drivex/a/file", "errno " + std::to_string(EXDEV)},
      {"drive", "drive/../outside/secret", "errno " + std::to_string(EXDEV)},
      {"drive", "drive/a/none", "errno " + std::to_string(ENOENT)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.root, c.path), c.result) << c.root << " " << c.path;
  }
}

TEST_P(OpenBeneathTest, OpensTheRootAndCreatesBelowIt) {
  // The path equals the root here, so the part below it becomes ".", which both ways must accept.
  int fd = OpenBeneath(Host("drive"), Host("drive"), O_RDONLY | O_DIRECTORY, 0, GetParam());
  ASSERT_GE(fd, 0) << errno;
  ::close(fd);
  fd = OpenBeneath(Host("drive"), Host("drive/a/new"), O_WRONLY | O_CREAT | O_EXCL, 0600,
                   GetParam());
  ASSERT_GE(fd, 0) << errno;
  EXPECT_EQ(::write(fd, "x", 1), 1);
  ::close(fd);
  EXPECT_EQ(fs::file_size(root_ / "drive/a/new"), 1U);
  // Creating through a link must fail as reading does, and the check after it shows that no file
  // was left outside.
  EXPECT_EQ(Open("drive", "drive/out/made", O_WRONLY | O_CREAT),
            GetParam() == BeneathWay::kKernel ? "errno " + std::to_string(ELOOP)
                                              : "errno " + std::to_string(ENOTDIR));
  EXPECT_FALSE(fs::exists(root_ / "outside/made"));
}

// A directory on the way swapped for a link to the outside, over and over,
// while the file below it is opened: each open gives the file inside or
// fails, never the one outside.
TEST_P(OpenBeneathTest, ALinkSwappedInOnTheWayIsNeverFollowed) {
  fs::create_directories(root_ / "outside/a");
  std::ofstream(root_ / "outside/a/file") << "secret";
  // The link starts under a spare name; the swapper moves it to "a" and back.
  fs::create_directory_symlink(root_ / "outside/a", root_ / "drive/swap");
  std::atomic<bool> done{false};
  // One round moves the directory to "real", the link to "a", the link back to "swap" and the
  // directory back to "a". Between two renames "a" may be missing, so an open may also fail with
  // ENOENT, which counts as neither inside nor outside.
  std::thread swapper([&] {
    while (!done) {
      // Each rename puts one or the other in place at once.
      std::rename(Host("drive/a").c_str(), Host("drive/real").c_str());
      std::rename(Host("drive/swap").c_str(), Host("drive/a").c_str());
      std::rename(Host("drive/a").c_str(), Host("drive/swap").c_str());
      std::rename(Host("drive/real").c_str(), Host("drive/a").c_str());
    }
  });
  int inside = 0;
  int outside = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    std::string result = Open("drive", "drive/a/file");
    inside += result == "inside" ? 1 : 0;
    outside += result == "secret" ? 1 : 0;
  }
  // The flag must be set before the join, or the swapper would never end. Its round is finished
  // first, so the directory is back at "a".
  done = true;
  swapper.join();
  EXPECT_EQ(outside, 0);
  // Without one successful open, the check for zero outside reads would prove nothing.
  EXPECT_GT(inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenBeneathTest,
                         ::testing::Values(BeneathWay::kKernel, BeneathWay::kComponents),
                         [](const ::testing::TestParamInfo<BeneathWay>& param) {
                           return param.param == BeneathWay::kKernel ? "Kernel" : "Components";
                         });

}  // namespace
