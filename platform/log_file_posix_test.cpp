#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/test_directory.h"
#include "platform/log_file.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(LogFileTest, AppendsToANewOrAnExistingFile) {
  TestDirectory directory("log");
  std::string path = directory.Path() / "sweep.log";
  for (const char* line : {"one\n", "two\n"}) {
    std::string why;
    std::optional<LogFile> log = LogFile::Open(path, &why);
    ASSERT_TRUE(log) << why;
    EXPECT_TRUE(log->Append(line));
  }
  EXPECT_EQ(Contents(path), "one\ntwo\n");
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

  for (const char* name : {"directory", "fifo", "read_fifo", "link", "dangling"}) {
    std::string why;
    EXPECT_FALSE(LogFile::Open(top / name, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  ::close(reader);
  EXPECT_EQ(Contents(top / "passwd"), "root:x:0:0\n");
  EXPECT_FALSE(fs::exists(top / "missing"));
}

TEST(LogFileTest, RefusesADeviceWithoutWritingToIt) {
  std::string why;
  EXPECT_FALSE(LogFile::Open("/dev/null", &why));
  EXPECT_EQ(why, "is not a regular file");
}

}  // namespace
