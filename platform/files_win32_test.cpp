#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "fakes/read_whole_file.h"
#include "fakes/test_directory.h"
#include "platform/files.h"
#include "services/errors.h"

namespace fs = std::filesystem;

namespace {

class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "msgs" / "tech");
    Write("bswp.cfg", "C:\\NODE\r\n");
    files_ = OpenPlatformFileSystem({});
  }
  void Write(const fs::path& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string Name(const std::string& relative) const { return root_.string() + "\\" + relative; }

  std::string ReadAll(int handle) { return ReadWholeFile(*files_, handle); }

  TestDirectory dir_{"win32_files"};
  const fs::path root_ = dir_.Path();
  std::unique_ptr<FileSystem> files_;
};

TEST_F(Win32FilesTest, OpensWhateverTheCaseAndReadsTheBytes) {
  int handle = -1;
  ASSERT_TRUE(files_->Open(Name("BSWP.CFG"), &handle).Succeeded());
  std::uint32_t length = 0;
  ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
  EXPECT_EQ(length, 9U);
  EXPECT_EQ(ReadAll(handle), "C:\\NODE\r\n");
  EXPECT_TRUE(files_->Close(handle).Succeeded());
  EXPECT_EQ(TranslatedError(files_->Close(handle)), 51);
}

TEST_F(Win32FilesTest, RefusalsGiveTheErrorsTheRunReports) {
  struct Case {
    std::string name;
    int error;
  } cases[] = {
      {Name("NONE.CFG"), 53},
      {Name("NONE\\BSWP.CFG"), 76},
      {Name("MSGS\\TECH"), 75},
      {Name("MSGS"), 75},
      {"NUL", 75},
      {Name("MSGS\\TECH\\NUL"), 75},
      {Name("BSWP.CFG") + std::string("\0X", 2), 53},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(TranslatedError(files_->Open(c.name, &handle)), c.error) << c.name;
  }
}

// While the run reads a file, nobody else may open it.
TEST_F(Win32FilesTest, AnOpenFileIsNotSharedWithOthers) {
  int handle = -1;
  ASSERT_TRUE(files_->Open(Name("BSWP.CFG"), &handle).Succeeded());
  HANDLE other = CreateFileA(Name("BSWP.CFG").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (other != INVALID_HANDLE_VALUE) {
    CloseHandle(other);
  }
  EXPECT_TRUE(files_->Close(handle).Succeeded());
}

// AREAS.BBS holds its names in the OEM code page, as DOS wrote them.
TEST_F(Win32FilesTest, NamesAreReadInTheOemCodePage) {
  const char oem_name[] = "\x82t\x82.msg";
  wchar_t wide[16] = {};
  ASSERT_GT(MultiByteToWideChar(CP_OEMCP, 0, oem_name, -1, wide, 16), 0);
  std::ofstream(root_ / wide, std::ios::binary) << "oem";
  int handle = -1;
  ASSERT_TRUE(files_->Open(Name(oem_name), &handle).Succeeded());
  EXPECT_EQ(ReadAll(handle), "oem");
  EXPECT_TRUE(files_->Close(handle).Succeeded());
}

TEST_F(Win32FilesTest, LargeFilesReadThroughTheChunksGiveTheSameBytes) {
  std::mt19937 random(7);
  for (std::size_t size :
       {std::size_t{0}, std::size_t{200}, std::size_t{65536} + 1, std::size_t{3} * 65536 + 300}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random());
    }
    Write("big.dat", bytes);
    int handle = -1;
    ASSERT_TRUE(files_->Open(Name("BIG.DAT"), &handle).Succeeded());
    std::uint32_t length = 0;
    ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
    EXPECT_EQ(length, size);
    EXPECT_TRUE(ReadAll(handle) == bytes) << size;
    // Learning the length again starts the reading over.
    ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
    EXPECT_TRUE(ReadAll(handle) == bytes) << size;
    EXPECT_TRUE(files_->Close(handle).Succeeded());
  }
}

}  // namespace
