#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "fakes/read_whole_file.h"
#include "fakes/test_directory.h"
#include "platform/files.h"
#include "services/errors.h"
#include "services/text_input.h"

namespace fs = std::filesystem;

namespace {

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "node" / "msgs" / "tech");
    Write("node/bswp.cfg", "C:\\NODE\r\n");
    files_ = OpenPlatformFileSystem({"DOS_DRIVE_C=" + root_.string()});
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  std::string ReadAll(int handle) { return ReadWholeFile(*files_, handle); }

  TestDirectory dir_{"host_files"};
  const fs::path root_ = dir_.Path();
  std::unique_ptr<FileSystem> files_;
};

TEST_F(HostFilesTest, OpensWhateverTheCaseAndReadsTheBytes) {
  int handle = -1;
  ASSERT_TRUE(files_->Open("C:\\NODE\\BSWP.CFG", &handle).Succeeded());
  std::uint32_t length = 0;
  ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
  EXPECT_EQ(length, 9U);
  EXPECT_EQ(ReadAll(handle), "C:\\NODE\r\n");
  EXPECT_TRUE(files_->Close(handle).Succeeded());
  // The handle is gone.
  EXPECT_EQ(TranslatedError(files_->Close(handle)), 51);
}

TEST_F(HostFilesTest, RefusalsGiveTheErrorsTheRunReports) {
  // Neither a FIFO without a writer nor a device may hold the open; a link
  // off the drives leads nowhere.
  ASSERT_EQ(::mkfifo((root_ / "node/fifo.cfg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root_ / "node/zero.cfg");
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
      {"C:\\NODE\\FIFO.CFG", 75},
      {"C:\\NODE\\ZERO.CFG", 53},
      {std::string("C:\\NODE\\BSWP.CFG\0X", 18), 53},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(TranslatedError(files_->Open(c.name, &handle)), c.error) << c.name;
  }
  // A device on a drive of its own opens no better.
  files_ = OpenPlatformFileSystem({"DOS_DRIVE_D=/dev"});
  int handle = -1;
  EXPECT_EQ(TranslatedError(files_->Open("D:\\ZERO", &handle)), 75);
}

// The exit code of a child process that runs `body` as a user for whom file
// permissions count: root's child first becomes nobody, with no groups; when
// it cannot, the code is kCouldNotDrop.
constexpr int kCouldNotDrop = 125;
int ExitCodeUnprivileged(const std::function<int()>& body) {
  const passwd* nobody = ::getpwnam("nobody");
  bool as_root = ::geteuid() == 0;
  if (as_root && nobody == nullptr) {
    return kCouldNotDrop;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    if (as_root && (::setgroups(0, nullptr) != 0 ||
                    ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
                    ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)) {
      ::_exit(kCouldNotDrop);
    }
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST_F(HostFilesTest, AFileWithoutReadPermissionIsAccessDenied) {
  Write("node/locked.cfg", "x");
  fs::permissions(root_ / "node/locked.cfg", fs::perms::none);
  // The way there stays open to everyone, whatever the umask.
  for (const fs::path& dir : {root_, root_ / "node"}) {
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
  }
  int code = ExitCodeUnprivileged([this] {
    int handle = -1;
    return TranslatedError(files_->Open("C:\\NODE\\LOCKED.CFG", &handle));
  });
  ASSERT_NE(code, kCouldNotDrop) << "could not become an unprivileged user";
  EXPECT_EQ(code, 75);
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
    ASSERT_TRUE(files_->Open("C:\\NODE\\BIG.DAT", &handle).Succeeded());
    std::uint32_t length = 0;
    ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
    EXPECT_EQ(length, size);
    EXPECT_EQ(ReadAll(handle), bytes) << size;
    // Learning the length again starts the reading over.
    ASSERT_TRUE(files_->Length(handle, &length).Succeeded());
    EXPECT_EQ(ReadAll(handle), bytes) << size;
    EXPECT_TRUE(files_->Close(handle).Succeeded());
  }
}

// Run by the host_read_faults test with the fault shim preloaded: reads of
// the file named by BRIM_FAULT_EIO_PATH fail from byte 300 on.
TEST(HostReadFaultTest, AFaultIsMetWhenTheReaderReachesItsBlock) {
  const char* path = std::getenv("BRIM_FAULT_EIO_PATH");
  if (path == nullptr) {
    GTEST_SKIP() << "needs the fault shim preloaded, as the host_read_faults test runs it";
  }
  std::ofstream(path, std::ios::binary) << std::string(200, 'X') << "\r\n"
                                        << std::string(100, 'Y') << "\r\n";
  std::unique_ptr<FileSystem> files =
      OpenPlatformFileSystem({"DOS_DRIVE_F=" + fs::path(path).parent_path().string()});
  ErrorState errors;
  TextInput input(*files, errors);
  // The host is asked for far more than the first block at once; the fault
  // it meets there must not fail the blocks before it.
  input.OpenForInput(1, "F:\\" + fs::path(path).filename().string(), Site::kAreasOpen);
  EXPECT_EQ(input.ReadItem(1, Site::kAreasRead), std::string(200, 'X'));
  try {
    input.ReadItem(1, Site::kAreasRead);
    ADD_FAILURE() << "the block from byte 256 was read";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, 72);
    EXPECT_EQ(e.location, static_cast<std::int32_t>(Site::kAreasRead));
  }
  input.CloseAll();
  fs::remove(path);
}

}  // namespace
