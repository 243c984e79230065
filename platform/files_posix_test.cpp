#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"
#include "services/errors.h"

namespace fs = std::filesystem;

namespace {

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("host_files_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "node" / "msgs" / "tech");
    Write("node/bswp.cfg", "C:\\NODE\r\n");
    files_ = OpenHostFileSystem({"DOS_DRIVE_C=" + root_.string()});
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  // The whole file read 128 bytes at a time, as the reader asks for it.
  std::string ReadAll(int handle) {
    std::string all;
    std::array<char, 128> block{};
    while (true) {
      std::size_t count = 0;
      CallResult result = files_->Read(handle, block, &count);
      EXPECT_TRUE(result.ok());
      if (!result.ok() || count == 0) {
        return all;
      }
      all.append(block.data(), count);
      if (count < block.size()) {
        // Short only at the end: nothing more comes after it.
        EXPECT_TRUE(files_->Read(handle, block, &count).ok());
        EXPECT_EQ(count, 0U);
        return all;
      }
    }
  }

  fs::path root_;
  std::unique_ptr<FileSystem> files_;
};

TEST_F(HostFilesTest, OpensWhateverTheCaseAndReadsTheBytes) {
  int handle = -1;
  ASSERT_TRUE(files_->Open("C:\\NODE\\BSWP.CFG", &handle).ok());
  std::uint32_t length = 0;
  ASSERT_TRUE(files_->Length(handle, &length).ok());
  EXPECT_EQ(length, 9U);
  EXPECT_EQ(ReadAll(handle), "C:\\NODE\r\n");
  EXPECT_TRUE(files_->Close(handle).ok());
  // The handle is gone.
  EXPECT_EQ(TranslatedError(files_->Close(handle)), 51);
}

TEST_F(HostFilesTest, RefusalsGiveTheErrorsTheRunReports) {
  struct Case {
    std::string name;
    int error;
  } cases[] = {
      {"C:\\NODE\\NONE.CFG", 53},
      {"C:\\NODE\\NONE\\BSWP.CFG", 76},
      {"C:\\NODE\\BSWP.CFG\\X", 76},
      {"Q:\\NODE\\BSWP.CFG", 53},  // a drive with no mapping
      {"C:\\NODE\\MSGS\\TECH", 75},
      {"C:\\NODE", 75},
      {std::string("C:\\NODE\\BSWP.CFG\0X", 18), 53},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(TranslatedError(files_->Open(c.name, &handle)), c.error) << c.name;
  }
}

TEST_F(HostFilesTest, AFileWithoutReadPermissionIsAccessDenied) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root, where file permissions do not refuse an open";
  }
  Write("node/locked.cfg", "x");
  fs::permissions(root_ / "node/locked.cfg", fs::perms::none);
  int handle = -1;
  EXPECT_EQ(TranslatedError(files_->Open("C:\\NODE\\LOCKED.CFG", &handle)), 75);
}

TEST_F(HostFilesTest, LargeFilesReadThroughTheChunksGiveTheSameBytes) {
  std::mt19937 random(7);
  // Sizes around the host chunk and the reader's block.
  for (std::size_t size : {0UL, 128UL, 200UL, 65536UL, 65536UL + 1, 3UL * 65536 + 300}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random());
    }
    Write("node/big.dat", bytes);
    int handle = -1;
    ASSERT_TRUE(files_->Open("C:\\NODE\\BIG.DAT", &handle).ok());
    std::uint32_t length = 0;
    ASSERT_TRUE(files_->Length(handle, &length).ok());
    EXPECT_EQ(length, size);
    EXPECT_EQ(ReadAll(handle), bytes) << size;
    // Learning the length again starts the reading over.
    ASSERT_TRUE(files_->Length(handle, &length).ok());
    EXPECT_EQ(ReadAll(handle), bytes) << size;
    EXPECT_TRUE(files_->Close(handle).ok());
  }
}

}  // namespace
