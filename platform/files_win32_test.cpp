/*
 * Exercises the Windows FileSystem against real files in a test directory. The fixture writes its
 * file in lower case and then asks the platform for the file system; the tests mostly name files
 * in upper case and take them through open, length, read and close. Refusals are compared as the
 * numbers TranslatedError makes of a CallResult, with 0 for success. Direct Win32 calls play the
 * other programs that hold, rename or link a file.
 */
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
    // The environment may be empty, since names are taken as they stand with no drive mapping to
    // look up. The call also switches the process's narrow file functions to the OEM code page.
    files_ = OpenPlatformFileSystem({});
  }
  void Write(const fs::path& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string Name(const std::string& relative) const { return root_.string() + "\\" + relative; }

  std::string ReadAll(int handle) { return ReadWholeFile(*files_, handle); }

  // Declared before root_, which is initialized from it, and destroyed after files_, whose
  // destructor closes any handle a failed test left open.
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
  // Close drops the number from its table, so a second one finds an invalid handle.
  EXPECT_EQ(TranslatedError(files_->Close(handle)), 51);
}

TEST_F(Win32FilesTest, RefusalsGiveTheErrorsTheRunReports) {
  // The last name keeps its NUL byte through the explicit length of 2. Cut there it would name
  // BSWP.CFG, which exists, so 53 shows that the whole name was judged.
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

// A file the run reads stays open to others for reading, writing and
// renaming, as DOS's compatibility mode leaves it; only a program that denies
// reading keeps the run out, with error 51.
TEST_F(Win32FilesTest, FilesAreSharedWithOthersThatShareThem) {
  int handle = -1;
  ASSERT_TRUE(files_->Open(Name("BSWP.CFG"), &handle).Succeeded());
  HANDLE other =
      CreateFileA(Name("BSWP.CFG").c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
  // This handle does not share deletion, so it must be closed before the rename.
  if (other != INVALID_HANDLE_VALUE) {
    CloseHandle(other);
  }
  // The run's own handle is still open here; its FILE_SHARE_DELETE is what lets the rename
  // through.
  EXPECT_NE(MoveFileA(Name("BSWP.CFG").c_str(), Name("RENAMED.CFG").c_str()), 0) << GetLastError();
  EXPECT_TRUE(files_->Close(handle).Succeeded());

  // Open shares everything, so the outcome rests on whether the holder's share includes
  // FILE_SHARE_READ: the last row shares writing alone and still gives 51.
  struct Case {
    DWORD access;
    DWORD share;
    int error;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, 0},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
      {GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0},
      {GENERIC_READ, 0, 51},
      {GENERIC_WRITE, FILE_SHARE_WRITE, 51},
  };
  for (const Case& c : cases) {
    HANDLE holder = CreateFileA(Name("RENAMED.CFG").c_str(), c.access, c.share, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    CallResult result = files_->Open(Name("RENAMED.CFG"), &handle);
    EXPECT_EQ(TranslatedError(result), c.error) << c.access << " " << c.share;
    if (result.Succeeded()) {
      // Left open, this handle would make a later holder with share 0 fail to open.
      files_->Close(handle);
    }
    CloseHandle(holder);
  }
}

// Windows' COPY writes into the file it finds: through a hard link into the
// other names' file too.
TEST_F(Win32FilesTest, ACopyWouldFollowAHardLinkOnly) {
  Write("msgs/tech/lastread", "old");
  Write("outside", "theirs");
  EXPECT_FALSE(files_->CopyWouldFollowLink(Name("MSGS\\TECH\\LASTREAD")));
  EXPECT_FALSE(files_->CopyWouldFollowLink(Name("MSGS\\TECH\\NONE")));
  EXPECT_FALSE(files_->CopyWouldFollowLink(Name("NONE\\LASTREAD")));
  ASSERT_NE(CreateHardLinkA(Name("MSGS\\TECH\\LINKED").c_str(), Name("OUTSIDE").c_str(), nullptr),
            0);
  // Both names now belong to one file with a link count of 2, so the older name answers true as
  // well.
  EXPECT_TRUE(files_->CopyWouldFollowLink(Name("MSGS\\TECH\\LINKED")));
  EXPECT_TRUE(files_->CopyWouldFollowLink(Name("OUTSIDE")));
  // Held by a reader that denies everything, it is still looked at.
  HANDLE holder =
      CreateFileA(Name("OUTSIDE").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(files_->CopyWouldFollowLink(Name("MSGS\\TECH\\LINKED")));
  CloseHandle(holder);
}

// AREAS.BBS holds its names in the OEM code page, as DOS wrote them.
TEST_F(Win32FilesTest, NamesAreReadInTheOemCodePage) {
  const char oem_name[] = "\x82t\x82.msg";
  wchar_t wide[16] = {};
  ASSERT_GT(MultiByteToWideChar(CP_OEMCP, 0, oem_name, -1, wide, 16), 0);
  // Created by its wide name, so the file's name does not depend on the narrow code page; Open
  // finds it only by reading the bytes as OEM.
  std::ofstream(root_ / wide, std::ios::binary) << "oem";
  int handle = -1;
  ASSERT_TRUE(files_->Open(Name(oem_name), &handle).Succeeded());
  EXPECT_EQ(ReadAll(handle), "oem");
  EXPECT_TRUE(files_->Close(handle).Succeeded());
}

TEST_F(Win32FilesTest, LargeFilesReadThroughTheChunksGiveTheSameBytes) {
  std::mt19937 random(7);
  // The sizes come to 0, 200, 65537 and 196908 bytes: an empty file, a short one, one byte past 64
  // KiB, and several times that with a remainder.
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
    // Compared inside EXPECT_TRUE, a mismatch prints the size and not the bytes.
    EXPECT_TRUE(ReadAll(handle) == bytes) << size;
    // Learning the length again starts the reading over.
    ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
    EXPECT_TRUE(ReadAll(handle) == bytes) << size;
    EXPECT_TRUE(files_->Close(handle).Succeeded());
  }
}

}  // namespace
