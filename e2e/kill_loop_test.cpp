#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/node_fixture.h"
#include "platform/spawn_posix.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 30;
constexpr int kAreas = 3;
constexpr std::string_view kOld = "old lastread\n";

// Sweeps whose process group is sent SIGTERM, SIGINT or SIGKILL at a random
// moment, most often while brimcmd copies a large BSWP.DAT: every Lastread
// must be the old one or the new one, whole, and nothing else may be left in
// any area or beside BSWP.DAT, but for the one window that SIGKILL can hit
// (see below).
class KillLoopTest : public NodeTest {
 protected:
  void SetUp() override {
    // The interpreters orphaned by a killed sweep come to this process, which
    // reaps them: so it knows when the whole group has ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Write("BSWP.CFG", "C:\\NODE\r\nREM\r\nREM\r\nREM\r\n");
    std::string areas = "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\n";
    for (int i = 0; i < kAreas; ++i) {
      areas += "C:\\MSGS\\A" + std::to_string(i) + " A" + std::to_string(i) + "\r\n";
      Write(Area(i) + "/2.msg", "message\n");
      Write(Area(i) + "/lastread", std::string(kOld));
    }
    Write("AREAS.BBS", areas);
    std::string template_bytes(std::size_t{4} << 20, 'N');
    template_bytes.back() = '\n';
    Write("node/bswp.dat", template_bytes);
    new_ = template_bytes;
  }

  static std::string Area(int i) { return "msgs/a" + std::to_string(i); }

  // Starts brimsweep in a session and process group of its own, with no
  // terminal, as under cron.
  pid_t Start() const {
    std::vector<std::string> arguments = {BRIMSWEEP_PATH};
    std::vector<std::string> entries = {"DOS_DRIVE_C=" + node_.string(),
                                        std::string("COMSPEC=") + BRIMCMD_PATH};
    std::vector<char*> argv = SpawnPointers(arguments);
    std::vector<char*> envp = SpawnPointers(entries);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
    posix_spawn_file_actions_addchdir_np(&actions, node_.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
  }

  // Waits until every process of the group `group` has ended and been reaped.
  static void ReapGroup(pid_t group) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pid_t pid = ::waitpid(-group, nullptr, WNOHANG);
      if (pid < 0 && errno == ECHILD) {
        return;
      }
      if (pid == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    ADD_FAILURE() << "processes of group " << group << " still running";
  }

  // The names in the node's directory `relative`, sorted.
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string new_;
};

TEST_F(KillLoopTest, NoInterruptLeavesAPartLastreadOrAnyOtherFile) {
  // How long an uninterrupted sweep takes sets the range of the moments.
  auto begin = std::chrono::steady_clock::now();
  pid_t whole = Start();
  ReapGroup(whole);
  auto length = std::chrono::steady_clock::now() - begin;
  for (int i = 0; i < kAreas; ++i) {
    ASSERT_TRUE(Read(Area(i) + "/lastread") == new_) << "the sweep itself failed";
  }

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const int signals[] = {SIGTERM, SIGINT, SIGKILL};
  int named_at_kill = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (int i = 0; i < kAreas; ++i) {
      Write(Area(i) + "/lastread", std::string(kOld));
    }
    int signal_number = signals[run % 3];
    auto moment = std::chrono::duration_cast<std::chrono::microseconds>(length) *
                  std::uniform_real_distribution<>(0.0, 1.0)(random);
    pid_t group = Start();
    std::this_thread::sleep_for(moment);
    ::kill(-group, signal_number);
    ReapGroup(group);

    SCOPED_TRACE("run " + std::to_string(run) + ", signal " + std::to_string(signal_number) +
                 " after " + std::to_string(moment.count()) + " us");
    for (int i = 0; i < kAreas; ++i) {
      std::string lastread = Read(Area(i) + "/lastread");
      EXPECT_TRUE(lastread == kOld || lastread == new_)
          << Area(i) << ": " << lastread.size() << " bytes, neither old nor new";
      std::vector<std::string> names = Names(Area(i));
      // The one moment that nothing can guard: SIGKILL between the link that
      // names the finished new file and the rename that puts it in place.
      // What it leaves is that whole file, which is all it may leave.
      if (signal_number == SIGKILL && names.size() == 3 && names[0].starts_with(".brim-") &&
          Read(Area(i) + "/" + names[0]) == new_) {
        fs::remove(Host(Area(i) + "/" + names[0]));
        names.erase(names.begin());
        ++named_at_kill;
      }
      EXPECT_EQ(names, (std::vector<std::string>{"2.msg", "lastread"})) << Area(i);
    }
    EXPECT_EQ(Names("node"), std::vector<std::string>{"bswp.dat"});
  }
  // Rare even on a loaded machine; more would mean the window has grown.
  EXPECT_LE(named_at_kill, 2);
}

}  // namespace
