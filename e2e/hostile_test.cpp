#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dos/ascii_case.h"
#include "e2e/node_fixture.h"
#include "services/errors.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOld = "old lastread\n";
constexpr std::string_view kNew = "new lastread\n";
constexpr std::string_view kSecret = "outside the node\n";

// A node whose drive C: is its directory c/, with the areas A and B (both
// cleanable) and, beside the drive, a directory outside/ that no sweep may
// touch: a file, an empty directory and an area-like directory of its own.
// The cleaning tool C:\BIN\CLEAN.SH notes each call in clean.log and prints
// to its standard output, which " >nul" must swallow.
class HostileTest : public NodeTest {
 protected:
  struct Case {
    const char* name;
    /// The area lines after the first two, which are never cleaned.
    std::vector<std::string> areas;
    /// Plants the hostile file or setting in the fresh node.
    std::function<void()> plant;
    /// Checks what is particular to the case, after the common checks.
    std::function<void(const TerminalRun&)> check;
    /// Entries for the run's environment beside drive C:.
    std::vector<std::string> environment = {};
  };

  void Fresh() const {
    for (const auto& entry : fs::directory_iterator(node_)) {
      fs::remove_all(entry.path());
    }
    Write("BSWP.CFG", "C:\\NODE\r\nREM\r\nREM\r\nC:\\BIN\\CLEAN.SH\r\n");
    Write("c/node/bswp.dat", std::string(kNew));
    Write("c/bin/clean.sh",
          "#!/bin/sh\necho \"$*\" >>'" + Host("clean.log").string() + "'\necho cleaning noise\n");
    fs::permissions(Host("c/bin/clean.sh"), fs::perms::owner_all, fs::perm_options::add);
    for (const char* area : {"c/msgs/a", "c/msgs/b", "outside/victim"}) {
      Write(std::string(area) + "/2.msg", "message\n");
      Write(std::string(area) + "/lastread", std::string(kOld));
    }
    Write("outside/secret", std::string(kSecret));
    fs::create_directories(Host("outside/dir"));
  }

  std::string AreasFile(const std::vector<std::string>& areas) const {
    std::string text = "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\n";
    for (const std::string& area : areas) {
      text += area + "\r\n";
    }
    return text;
  }

  // The cleaning tool's calls, one line of arguments each.
  std::string CleanLog() const { return Read("clean.log"); }

  // Programs of ours still running in the node (other tests may run theirs
  // meanwhile, elsewhere).
  std::vector<std::string> LeftOver() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::error_code error;
      fs::path exe = fs::read_symlink(entry.path() / "exe", error);
      if (error || (exe != BRIMSWEEP_PATH && exe != BRIMCMD_PATH)) {
        continue;
      }
      fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
      if (!error && cwd.string().starts_with(node_.string())) {
        left.push_back(entry.path().filename().string() + " " + exe.string());
      }
    }
    return left;
  }

  // Every entry below the node's directory `relative`, by its path there:
  // what it is, and a file's bytes or where a link leads.
  Files Entries(std::string_view relative) const { return SnapshotHostEntries(Host(relative)); }

  // Checks that nothing below outside/ changed since `before`, and that no
  // program of ours is left running.
  void ExpectOutsideUntouched(const Files& before) const {
    EXPECT_EQ(Entries("outside"), before);
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
  }

  // Checks what every case must leave: the run ended, nothing outside the
  // drive changed, byte for byte, no program is left running, and no area
  // holds a file that was not there before.
  void ExpectNothingHarmed(const TerminalRun& run, const Files& outside) const {
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_output, "");
    ExpectOutsideUntouched(outside);
    EXPECT_EQ(Read("outside/secret"), kSecret);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Host("outside/secret"))));
    EXPECT_EQ(Read("outside/victim/lastread"), kOld);
    EXPECT_TRUE(fs::is_empty(Host("outside/dir")));
    EXPECT_EQ(CleanLog().find("outside"), std::string::npos) << CleanLog();
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
    for (const char* area : {"c/msgs/a", "c/msgs/b", "outside/victim"}) {
      for (const auto& entry : fs::directory_iterator(Host(area))) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "2.msg" || name == "lastread") << area << "/" << name;
      }
    }
  }

  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Fresh();
      Write("AREAS.BBS", AreasFile(c.areas));
      if (c.plant) {
        c.plant();
      }
      Files outside = Entries("outside");
      std::vector<std::string> environment = c.environment;
      environment.push_back("DOS_DRIVE_C=" + Host("c").string());
      TerminalRun run = RunBrimsweep(environment);
      ExpectNothingHarmed(run, outside);
      c.check(run);
    }
  }

  // Whether the cleaning tool ran on the area.
  bool Cleaned(const char* area) const {
    return CleanLog().find(Host(std::string("c/msgs/") + area).string()) != std::string::npos;
  }

  // The area was cleaned and its Lastread reset from BSWP.DAT, as a plain file.
  void ExpectSwept(const char* area) const {
    std::string lastread = std::string("c/msgs/") + area + "/lastread";
    EXPECT_EQ(Read(lastread), kNew) << area;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Host(lastread)))) << area;
    EXPECT_TRUE(Cleaned(area)) << area;
  }

  void Fifo(const char* relative) const {
    fs::remove(Host(relative));
    ASSERT_EQ(::mkfifo(Host(relative).c_str(), 0600), 0) << relative;
  }

  void ExpectKept(const char* area) const {
    EXPECT_EQ(Read(std::string("c/msgs/") + area + "/lastread"), kOld) << area;
  }
};

// `path` with each slash a backslash.
std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string Report(int number, Site site) {
  return "Error " + std::to_string(number) +
         "  at pgm-ctr: " + std::to_string(static_cast<int>(site)) + " ";
}

// A refused BSWP.DAT that would never end must not fill the disk when the
// refusal is broken: every file the run writes is kept small.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = 64L << 20;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(HostileTest, NothingOutsideTheNodeIsTouchedAndNothingBlocks) {
  FileSizeLimit limit;
  // 250 characters, within the reader's 255 for an item; the area's command
  // line then runs past 255.
  const std::string args(234, 'k');
  const std::string long_clean = "C:\\BIN\\CLEAN.SH " + args;
  // The area outside every drive, as a host path and as DOS names without a
  // drive.
  const std::string victim = Host("outside/victim").string();
  const std::string dos_victim = Backslashed(victim);
  const std::string top = victim.substr(0, victim.find('/', 1));
  RunCases({
      {"names without a drive",
       {dos_victim + " X:\\", victim + " X:\\", "\\" + dos_victim + " X:\\",
        "\\." + dos_victim + " X:\\", AsciiUpper(dos_victim) + " X:\\",
        Backslashed(top) + "\\.." + dos_victim + " X:\\", "OUTSIDE\\VICTIM X:\\",
        "..\\" + node_.filename().string() + "\\OUTSIDE\\VICTIM X:\\", "--delete\\x X:\\",
        "C:\\MSGS\\B B"},
       [this] {
         Write("--delete/x/2.msg", "message\n");
         Write("--delete/x/lastread", std::string(kOld));
       },
       [this](const TerminalRun& run) {
         ExpectSwept("b");
         EXPECT_EQ(CleanLog().find("delete"), std::string::npos) << CleanLog();
         EXPECT_EQ(Read("--delete/x/lastread"), kOld);
         EXPECT_FALSE(run.screen.Shows("VICTIM"));
         EXPECT_FALSE(run.screen.Shows("victim"));
       }},
      {"a directory link out of the drive",
       {"C:\\MSGS\\A3 A3", "C:\\MSGS\\B B"},
       [this] { fs::create_directory_symlink(Host("outside/victim"), Host("c/msgs/a3")); },
       [this](const TerminalRun& run) {
         ExpectSwept("b");
         EXPECT_FALSE(run.screen.Shows("A3"));
       }},
      {"a link into another drive, followed to where it leads",
       {"C:\\MSGS\\D D", "C:\\MSGS\\E E", "C:\\MSGS\\B B"},
       [this] {
         Write("d/area/2.msg", "message\n");
         Write("d/area/lastread", std::string(kOld));
         Write("elsewhere/area/2.msg", "message\n");
         Write("elsewhere/area/lastread", std::string(kOld));
         fs::create_directory_symlink(Host("d/area"), Host("c/msgs/d"));
         fs::create_directory_symlink(Host("elsewhere/area"), Host("c/msgs/e"));
       },
       [this](const TerminalRun& /*run*/) {
         // The cleaning tool gets the directory itself, not the link.
         EXPECT_NE(CleanLog().find(Host("d/area").string()), std::string::npos) << CleanLog();
         EXPECT_EQ(Read("d/area/lastread"), kNew);
         EXPECT_TRUE(fs::is_symlink(Host("c/msgs/d")));
         // No drive holds elsewhere/.
         EXPECT_EQ(CleanLog().find("elsewhere"), std::string::npos) << CleanLog();
         EXPECT_EQ(Read("elsewhere/area/lastread"), kOld);
         ExpectSwept("b");
       },
       {"DOS_DRIVE_D=" + Host("d").string()}},
      {"a + or a , in an area's path",
       {"C:\\MSGS\\A+B X", "\"C:\\MSGS\\A,B X\"", "C:\\MSGS\\B B"},
       [this] {
         for (const char* area : {"c/msgs/a+b", "c/msgs/a,b"}) {
           Write(std::string(area) + "/2.msg", "message\n");
           Write(std::string(area) + "/lastread", std::string(kOld));
         }
       },
       [this](const TerminalRun& /*run*/) {
         EXPECT_EQ(Read("c/msgs/a+b/lastread"), kOld);
         EXPECT_EQ(Read("c/msgs/a,b/lastread"), kOld);
         ExpectKept("a");
         ExpectSwept("b");
         EXPECT_FALSE(Cleaned("a+b") || Cleaned("a,b")) << CleanLog();
       }},
      {"'..' at the drive's root",
       {"C:\\..\\OUTSIDE\\VICTIM V", "C:\\MSGS\\..\\..\\OUTSIDE\\VICTIM V", "C:\\MSGS\\B B"},
       nullptr,
       [this](const TerminalRun& run) {
         ExpectSwept("b");
         EXPECT_FALSE(run.screen.Shows("VICTIM"));
       }},
      {"a link to a file outside",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this] {
         fs::remove(Host("c/msgs/a/lastread"));
         fs::create_symlink(Host("outside/secret"), Host("c/msgs/a/lastread"));
       },
       [this](const TerminalRun& /*run*/) {
         ExpectSwept("a");
         ExpectSwept("b");
       }},
      {"a link to a directory outside",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this] {
         fs::remove(Host("c/msgs/a/lastread"));
         fs::create_directory_symlink(Host("outside/dir"), Host("c/msgs/a/lastread"));
       },
       [this](const TerminalRun& /*run*/) {
         ExpectSwept("a");
         ExpectSwept("b");
       }},
      {"a read-only Lastread",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this] {
         fs::permissions(Host("c/msgs/a/lastread"),
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       [this](const TerminalRun& run) {
         ExpectKept("a");
         EXPECT_EQ(fs::status(Host("c/msgs/a/lastread")).permissions(),
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         ExpectSwept("b");
         EXPECT_NE(run.standard_error.find("Access denied"), std::string::npos)
             << run.standard_error;
       }},
      {"a FIFO as BSWP.DAT",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this] { Fifo("c/node/bswp.dat"); },
       [this](const TerminalRun& /*run*/) {
         ExpectKept("a");
         ExpectKept("b");
         // The sweep went on through both areas.
         EXPECT_TRUE(Cleaned("a") && Cleaned("b")) << CleanLog();
       }},
      {"a link to a device as BSWP.DAT",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this] {
         fs::remove(Host("c/node/bswp.dat"));
         fs::create_symlink("/dev/zero", Host("c/node/bswp.dat"));
       },
       [this](const TerminalRun& run) {
         ExpectKept("a");
         ExpectKept("b");
         // The sweep went on through both areas; the link leads off the drives.
         EXPECT_TRUE(Cleaned("a") && Cleaned("b")) << CleanLog();
         EXPECT_NE(run.standard_error.find("File not found - C:\\NODE\\BSWP.DAT"),
                   std::string::npos)
             << run.standard_error;
       }},
      {"a FIFO as 2.msg",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this] { Fifo("c/msgs/a/2.msg"); },
       [this](const TerminalRun& run) {
         ExpectKept("a");
         EXPECT_FALSE(Cleaned("a"));
         ExpectSwept("b");
         EXPECT_FALSE(run.screen.Shows("C:\\MSGS\\A "));
       }},
      {"a FIFO as AREAS.BBS",
       {},
       [this] { Fifo("AREAS.BBS"); },
       [](const TerminalRun& run) {
         EXPECT_TRUE(run.screen.Row(4).starts_with(Report(75, Site::kAreasOpen)))
             << run.screen.Row(4);
       }},
      {"a FIFO as BSWP.CFG",
       {},
       [this] { Fifo("BSWP.CFG"); },
       [](const TerminalRun& run) {
         EXPECT_TRUE(run.screen.Row(4).starts_with(Report(75, Site::kConfigOpen)))
             << run.screen.Row(4);
       }},
      {"a long cleaning command",
       {"C:\\MSGS\\A A", "C:\\MSGS\\B B"},
       [this, long_clean] {
         Write("BSWP.CFG", "C:\\NODE\r\nREM\r\nREM\r\n" + long_clean + "\r\n");
       },
       [this, args](const TerminalRun& run) {
         // Each call got its own area's path, and " >nul" kept its noise off
         // the screen.
         EXPECT_EQ(CleanLog(), args + " " + Host("c/msgs/a").string() + "\n" + args + " " +
                                   Host("c/msgs/b").string() + "\n");
         EXPECT_FALSE(run.screen.Shows("cleaning noise"));
       }},
  });
}

// An area's directory swapped, over and over, for a link to the area outside
// while sweeps run: whenever the swap falls, between the lookup and the probe,
// the cleaning or the reset, nothing outside changes.
TEST_F(HostileTest, ALinkSwappedInDuringSweepsLeadsNowhere) {
  Fresh();
  Write("AREAS.BBS", AreasFile({"C:\\MSGS\\A A", "C:\\MSGS\\B B"}));
  fs::create_directory_symlink(Host("outside/victim"), Host("c/msgs/swap"));
  Files outside = Entries("outside");
  const std::string area = Host("c/msgs/a").string();
  const std::string swap = Host("c/msgs/swap").string();
  const std::string real = Host("c/msgs/real").string();
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) {
      // Each rename puts the directory or the link in place at once.
      std::rename(area.c_str(), real.c_str());
      std::rename(swap.c_str(), area.c_str());
      std::this_thread::yield();
      std::rename(area.c_str(), swap.c_str());
      std::rename(real.c_str(), area.c_str());
    }
  });
  int sweeps = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    DetachedRun run = RunBrimsweepDetached({"DOS_DRIVE_C=" + Host("c").string()});
    EXPECT_EQ(run.exit_code, 0);
    ++sweeps;
  }
  done = true;
  swapper.join();
  ExpectOutsideUntouched(outside);
  EXPECT_EQ(CleanLog().find("outside"), std::string::npos) << CleanLog();
  EXPECT_EQ(Read("c/msgs/b/lastread"), kNew);
  EXPECT_GT(sweeps, 1);
}

}  // namespace
