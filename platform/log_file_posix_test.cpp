#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/host_files.h"
#include "fakes/test_directory.h"
#include "platform/log_file.h"

namespace {

namespace fs = std::filesystem;

TEST(LogFileTest, AppendsToANewOrAnExistingFile) {
  TestDirectory directory("log");
  std::string path = directory.Path() / "sweep.log";
  for (const char* line : {"one\n", "two\n"}) {
    std::string why;
    std::optional<LogFile> log = LogFile::Open(path, &why);
    ASSERT_TRUE(log) << why;
    EXPECT_TRUE(log->Append(line));
  }
  EXPECT_EQ(ReadHostFile(path), "one\ntwo\n");
}

// The file size limit that stands in for a full disk.
constexpr rlim_t kLimit = 4096;

// The limit binds a child of its own.
TEST(LogFileTest, AnAppendThatFailsSaysWhy) {
  TestDirectory directory("log");
  std::string path = directory.Path() / "sweep.log";
  { std::ofstream(path) << std::string(kLimit - 4, 'x'); }
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    // What each of two appends gave, and its error: the first falls short,
    // the second finds no room at all.
    int seen[4] = {-1, -1, -1, -1};
    const rlimit limit{kLimit, kLimit};
    std::string why;
    std::optional<LogFile> log = LogFile::Open(path, &why);
    if (log && ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
      seen[0] = static_cast<int>(log->Append("a line too long\n", &seen[1]));
      seen[2] = static_cast<int>(log->Append("more\n", &seen[3]));
    }
    _exit(::write(ends[1], seen, sizeof seen) == sizeof seen ? 0 : 1);
  }
  ::close(ends[1]);
  int seen[4] = {-1, -1, -1, -1};
  EXPECT_EQ(::read(ends[0], seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], ENOSPC);
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(seen[3], EFBIG);
  EXPECT_EQ(fs::file_size(path), kLimit);
}

TEST(LogFileTest, RefusesWhatIsNotARegularFileWithoutWaitingOrWriting) {
  TestDirectory directory("log");
  const fs::path& top = directory.Path();
  fs::create_directory(top / "directory");
  ASSERT_EQ(::mkfifo((top / "fifo").c_str(), 0600), 0);
  { std::ofstream(top / "passwd") << "root:x:0:0\n"; }
  fs::create_symlink(top / "passwd", top / "link");
  fs::create_symlink(top / "missing", top / "dangling");
  // A FIFO with a reader opens, and must still be refused.
  ASSERT_EQ(::mkfifo((top / "read_fifo").c_str(), 0600), 0);
  int reader = ::open((top / "read_fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  // Each is refused before it is opened: a FIFO without a reader would
  // fail to open (ENXIO) and give another reason.
  struct Case {
    const char* name;
    std::string why;
  } cases[] = {
      {"directory", "is a directory"},        {"fifo", "is not a regular file"},
      {"read_fifo", "is not a regular file"}, {"link", "is a symbolic link"},
      {"dangling", "is a symbolic link"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(LogFile::Open(top / c.name, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
  ::close(reader);
  EXPECT_EQ(ReadHostFile(top / "passwd"), "root:x:0:0\n");
  EXPECT_FALSE(fs::exists(top / "missing"));
}

TEST(LogFileTest, RefusesADeviceWithoutWritingToIt) {
  std::string why;
  EXPECT_FALSE(LogFile::Open("/dev/null", &why));
  EXPECT_EQ(why, "is not a regular file");
}

}  // namespace
