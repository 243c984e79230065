#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "e2e/node_fixture.h"
#include "services/errors.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kConfig = "C:\r\necho quiet\r\necho pre\r\nrem\r\n";

// The fatal report as the screen shows it, numbers with their blanks.
std::string Report(int number, Site site) {
  return "Error " + std::to_string(number) +
         "  at pgm-ctr: " + std::to_string(static_cast<int>(site)) + " ";
}

class InputFaultsTest : public NodeTest {
 protected:
  // The shim stands before the sanitizer runtime.
  TerminalRun Run(std::vector<std::string> environment) const {
    environment.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
    return RunBrimsweep(std::move(environment));
  }

  // Checks that the run ended with `report` below the header, and nothing else.
  static void ExpectReport(const TerminalRun& run, const std::string& report) {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.screen.Row(3), std::string(80, ' '));
    EXPECT_EQ(run.screen.Text(4, 1, static_cast<int>(report.size())), report);
    EXPECT_EQ(run.screen.Row(5), std::string(80, ' '));
  }
};

TEST_F(InputFaultsTest, AReadFaultInTheConfigurationIsReportedWhereItsBlockIsRead) {
  struct Case {
    const char* what;
    std::string bswp_cfg;
    int fault_offset;
    Site site;
  } cases[] = {
      // The first block is read when the file is opened.
      {"first block", std::string(kConfig), 0, Site::kConfigOpen},
      // A first item longer than a block reaches the second one.
      {"second block", "C:\\" + std::string(140, 'D') + "\r\n" + std::string(kConfig), 128,
       Site::kConfigRead1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("bswp.cfg", c.bswp_cfg);
    TerminalRun run =
        Run({"LD_PRELOAD=" FAULT_SHIM_PATH, "BRIM_FAULT_EIO_PATH=" + (node_ / "bswp.cfg").string(),
             "BRIM_FAULT_EIO_OFFSET=" + std::to_string(c.fault_offset)});
    ExpectReport(run, Report(72, c.site));
  }
}

// A file that the kernel refuses to open for reading to every user, root
// included: a sysctl file keeps its permission bits for root too, and this
// one is write-only. The run reaches it as the node's BSWP.CFG.
constexpr const char* kUnreadableToAll = "/proc/sys/vm/drop_caches";

TEST_F(InputFaultsTest, AConfigurationThatCannotBeOpenedForPermissionIsAccessDenied) {
  int fd = ::open(kUnreadableToAll, O_RDONLY | O_CLOEXEC);
  int open_error = errno;
  if (fd >= 0) {
    ::close(fd);
  }
  ASSERT_EQ(fd, -1) << kUnreadableToAll << " can be read here";
  ASSERT_EQ(open_error, EACCES);
  // The link leads into a drive: one off the drives would be no file at all.
  fs::create_symlink(kUnreadableToAll, node_ / "bswp.cfg");
  ExpectReport(Run({"DOS_DRIVE_P=" + fs::path(kUnreadableToAll).parent_path().string()}),
               Report(75, Site::kConfigOpen));
}

}  // namespace
