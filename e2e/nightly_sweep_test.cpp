// The example wrapper examples/crashmail/nightly-sweep and crashmail's lock
// (<prefs>.busy): it takes the lock around the sweep, clears a lock whose
// holder is gone, and waits a bounded time for one that is held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

// Starts from a fresh node with a message in one area; a test changes the lock or its
// surroundings, runs the wrapper, then checks what it printed, what is left of the lock and
// whether the area was swept.
class NightlySweepTest : public NodeTest {
 protected:
  void SetUp() override {
    Write("BSWP.DAT", "template\n");
    Write("BSWP.CFG", "C:\r\nREM\r\nREM\r\nC:\\BIN\\CHECK.SH\r\n");
    Write("AREAS.BBS", "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\nC:\\MSGS\\TECH TECH\r\n");
    Write("msgs/tech/2.msg", "a message\n");
    Write("crashmail.prefs", "SYSOP \"Sysop\"\n");
    // The cleaning command notes what the lock holds while the sweep runs.
    Write("bin/check.sh", "#!/bin/sh\ncat '" + Lock() + "' >>'" + Path("during.txt") + "'\n" +
                              "[ -f '" + Path("kill") + "' ] && kill -9 $(sed " +
                              "'s/.*process \\([0-9]*\\).*/\\1/' '" + Lock() + "')\n" + "exit 0\n");
    fs::permissions(Host("bin/check.sh"), fs::perms::owner_all);
  }

  std::string Path(std::string_view relative) const { return Host(relative).string(); }
  std::string Lock() const { return node_.string() + "/crashmail.prefs.busy"; }

  // The caller's entries stand first, the fixed ones after them. The directory of the built
  // brimsweep leads PATH, so the wrapper finds that program before an installed one, and
  // BRIM_LOCK_WAIT=2 is the source of the "after 2s" in the messages expected below.
  DetachedRun Wrapper(std::vector<std::string> environment = {}) const {
    std::string build = fs::path(BRIMSWEEP_PATH).parent_path().string();
    environment.insert(environment.end(), {"PATH=" + build + ":/usr/bin:/bin",
                                           "BRIM_NODE=" + node_.string(), "BRIM_LOCK_WAIT=2"});
    return RunDetached({{CRASHMAIL_EXAMPLE_PATH "/nightly-sweep"}, environment, Path("")});
  }

  // True once nothing holds the lock's flock, waiting up to ten seconds.
  bool FlockFreed() const {
    for (int i = 0; i < 200; ++i) {
      int fd = ::open(Lock().c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        return true;
      }
      // LOCK_NB makes this a probe that returns at once; the close right after gives back a flock
      // it obtained, so the probe does not go on holding the lock itself.
      bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      ::close(fd);
      if (free) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The sweep puts BSWP.DAT's text into Lastread. Read gives an empty string for a missing file,
  // so an area not yet swept yields false.
  bool Swept() const { return Read("msgs/tech/Lastread") == "template\n"; }
};

// What a wrapper of its own writes into the lock.
bool IsRecord(const std::string& text) {
  static const std::regex record(
      R"(nightly-sweep, process \d+, since \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)");
  // The whole text has to match, so during.txt, to which check.sh appends, passes with one record
  // and fails with none or two.
  return std::regex_match(text, record);
}

std::string Stamp(std::time_t when) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
  return text;
}

TEST_F(NightlySweepTest, HoldsTheLockWithItsRecordForTheWholeSweep) {
  DetachedRun run = Wrapper();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_TRUE(IsRecord(Read("during.txt"))) << Read("during.txt");
  EXPECT_TRUE(Swept());
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(NightlySweepTest, ALockWhoseHolderIsGoneIsCleared) {
  std::string old = "nightly-sweep, process 4242, since 2026-12-24 04:15:00\n";
  // The record is there but no process has a flock on the file, which is how a dead holder's lock
  // looks.
  Write("crashmail.prefs.busy", old);
  DetachedRun run = Wrapper();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "nightly-sweep: cleared crashmail's lock " + Lock() +
                                    ": its holder (" + old.substr(0, old.size() - 1) +
                                    ") is gone\n");
  EXPECT_TRUE(IsRecord(Read("during.txt"))) << Read("during.txt");
  EXPECT_TRUE(Swept());
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(NightlySweepTest, ALockWithoutARecordFromBeforeTheBootIsCleared) {
  Write("crashmail.prefs.busy", "");
  std::ifstream stat("/proc/stat");
  std::string word;
  std::time_t boot = 0;
  // The word after btime is the boot time in seconds since 1970. Without it boot stays 0 and the
  // assertion below ends the test.
  while (stat >> word && word != "btime") {
  }
  stat >> boot;
  ASSERT_GT(boot, 0);
  // An empty lock names no holder, so its age has to decide. A year back lies before the boot as
  // long as the machine has been up for less than that.
  fs::last_write_time(Lock(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
  DetachedRun run = Wrapper();
  EXPECT_EQ(run.exit_code, 0);
  std::regex cleared("nightly-sweep: cleared crashmail's lock " + Lock() +
                     R"(: made at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, before the system started at )" +
                     Stamp(boot) + "\n");
  EXPECT_TRUE(std::regex_match(run.standard_error, cleared)) << run.standard_error;
  EXPECT_TRUE(Swept());
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(NightlySweepTest, AHeldLockIsWaitedForABoundedTime) {
  // A toss of crashmail's own: an empty lock, made just now.
  Write("crashmail.prefs.busy", "");
  DetachedRun run = Wrapper();
  EXPECT_EQ(run.exit_code, 1);
  std::regex toss("nightly-sweep: crashmail's lock " + Lock() +
                  R"( is still held after 2s by a toss, or a LOCK by hand, since [-0-9: ]+; )"
                  "not sweeping\n");
  EXPECT_TRUE(std::regex_match(run.standard_error, toss)) << run.standard_error;
  EXPECT_FALSE(Swept());
  EXPECT_EQ(Read("crashmail.prefs.busy"), "");

  // A sweep still running: its record, its flock held.
  std::string record = "nightly-sweep, process 4242, since 2026-12-24 04:15:00\n";
  Write("crashmail.prefs.busy", record);
  // The same record is cleared when nobody holds the file; the flock taken here makes the
  // difference. O_CLOEXEC keeps the descriptor from programs started meanwhile, and the close has
  // to wait until the wrapper has returned.
  int holder = ::open(Lock().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  run = Wrapper();
  ::close(holder);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.standard_error, "nightly-sweep: crashmail's lock " + Lock() +
                                    " is still held after 2s by " +
                                    record.substr(0, record.size() - 1) + "; not sweeping\n");
  EXPECT_FALSE(Swept());
  EXPECT_EQ(Read("crashmail.prefs.busy"), record);
}

TEST_F(NightlySweepTest, AfterKill9TheNextSweepClearsTheLockOnceTheOldOneHasEnded) {
  // The mere presence of this file makes check.sh kill the process named in the lock's record, the
  // wrapper, in the middle of the sweep.
  Write("kill", "");
  DetachedRun killed = Wrapper();
  EXPECT_EQ(killed.exit_code, -1);
  // The sweep goes on without the wrapper and holds the lock until it ends.
  ASSERT_TRUE(FlockFreed());
  EXPECT_TRUE(Swept());
  // kill -9 cannot be caught, so the wrapper had no chance to remove its lock.
  std::string left = Read("crashmail.prefs.busy");
  ASSERT_TRUE(IsRecord(left)) << left;

  fs::remove(Host("kill"));
  // The first sweep already set Lastread; with other text in it, Swept() turns true again only
  // through the second one.
  Write("msgs/tech/Lastread", "read\n");
  DetachedRun next = Wrapper();
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(next.standard_error, "nightly-sweep: cleared crashmail's lock " + Lock() +
                                     ": its holder (" + left.substr(0, left.size() - 1) +
                                     ") is gone\n");
  EXPECT_TRUE(Swept());
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(NightlySweepTest, WithoutAConfigurationOrALockItCanMakeNothingIsSwept) {
  struct Case {
    std::string prefs;
    std::string error;
  } cases[] = {
      {node_.string() + "/missing.prefs",
       "no CrashMail configuration at " + node_.string() + "/missing.prefs (BRIM_PREFS)"},
      // A file system where nothing can be made, root or not.
      {"/proc/version", "cannot make crashmail's lock /proc/version.busy"},
  };
  for (const Case& c : cases) {
    // BRIM_PREFS moves the configuration, and the lock with it, out of the node's usual place:
    // first to a missing file, then to one that exists where no lock can be made.
    DetachedRun run = Wrapper({"BRIM_PREFS=" + c.prefs});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.standard_error, "nightly-sweep: " + c.error + "\n");
    EXPECT_FALSE(Swept());
  }
}

}  // namespace
