#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/private_dev.h"
#include "fakes/host_files.h"
#include "fakes/test_directory.h"
#include "platform/descriptors_posix.h"
#include "platform/spawn_posix.h"

namespace fs = std::filesystem;

namespace {

// Where permissions do not bite (root), an immutable directory does.
bool SetImmutable(const std::string& directory, bool on) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) {
    ::close(fd);
  }
  return done;
}

struct Outcome {
  /// The exit status, or -1 when a signal ended the process.
  int status = -1;
  /// The signal that ended the process, or 0.
  int signal = 0;
  pid_t pid = -1;
  std::string out;
  std::string err;
};

// A node in a temporary directory, drive C: at its root, and brimcmd run there
// as the sweep runs it.
class BrimcmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "node");
    fs::create_directories(root_ / "msgs" / "tech");
    fs::create_directories(root_ / "io");
    Write("node/BSWP.DAT", "template\n");
    Write("msgs/tech/2.msg", "a message\n");
  }
  void TearDown() override {
    SetImmutable(Host("msgs/tech"), false);
    fs::permissions(root_ / "msgs" / "tech", fs::perms::owner_all, fs::perm_options::add);
  }

  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) const { return ReadHostFile(root_ / relative); }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / relative)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs brimcmd with `arguments` in `cwd` (below the root), `input` on its
  // standard input.
  Outcome Run(std::vector<std::string> arguments, const std::string& input = "",
              const std::string& cwd = ".") {
    arguments.insert(arguments.begin(), BRIMCMD_PATH);
    return Start(arguments, input, cwd);
  }

  // Runs the program `arguments` names (a host path) as Run runs brimcmd; its
  // standard output closed when `close_stdout_` is set.
  Outcome Start(std::vector<std::string> arguments, const std::string& input = "",
                const std::string& cwd = ".") {
    return Finish(Spawn(std::move(arguments), input, cwd));
  }

  // Starts what Start runs, without waiting for it; its process id, or -1.
  pid_t Spawn(std::vector<std::string> arguments, const std::string& input = "",
              const std::string& cwd = ".") {
    Write("io/in", input);
    std::vector<std::string> entries = {"DOS_DRIVE_C=" + root_.string(), "PATH=/usr/bin:/bin",
                                        "BRIM_MARK=passed on"};
    entries.insert(entries.end(), more_environment_.begin(), more_environment_.end());
    std::vector<char*> argv = SpawnPointers(arguments);
    std::vector<char*> envp = SpawnPointers(entries);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, Host("io/in").c_str(), O_RDONLY, 0);
    if (close_stdout_) {
      posix_spawn_file_actions_addclose(&actions, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, Host("io/out").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, Host("io/err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, Host(cwd).c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Waits for what Spawn started, and takes its outputs.
  Outcome Finish(pid_t pid) {
    Outcome outcome;
    outcome.pid = pid;
    if (pid > 0) {
      // A run that would wait for ever is ended, and shows as SIGKILL.
      int status = 0;
      for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 1000) {
          ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    outcome.out = Read("io/out");
    outcome.err = Read("io/err");
    return outcome;
  }

  // A shell script at `relative` that may be run.
  void Script(const std::string& relative, const std::string& text) {
    Write(relative, text);
    fs::permissions(Host(relative), fs::perms::owner_all);
  }

  // Runs one command line as the sweep does: "/C" and the line.
  Outcome Line(const std::string& line, const std::string& cwd = ".") {
    return Run({"/C", line}, "", cwd);
  }

  TestDirectory dir_{"brimcmd"};
  const fs::path root_ = dir_.Path();
  bool close_stdout_ = false;
  std::vector<std::string> more_environment_;
};

constexpr const char* kCopied = "        1 file(s) copied.\n";

TEST_F(BrimcmdTest, CopyReplacesTheFileFoundWhateverItsCase) {
  Write("msgs/tech/LASTREAD", "old contents, longer than the new\n");
  fs::permissions(Host("msgs/tech/LASTREAD"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Outcome outcome = Line("Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kCopied);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Read("msgs/tech/LASTREAD"), "template\n");
  // No second file beside it, no temporary file left, the permissions kept.
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "LASTREAD"}));
  EXPECT_EQ(fs::status(Host("msgs/tech/LASTREAD")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(BrimcmdTest, CopyMakesANewFileUnderItsNameAsWritten) {
  Outcome outcome = Line("Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n");
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "Lastread"}));
}

TEST_F(BrimcmdTest, CopyIntoADirectoryKeepsTheSourceName) {
  Write("msgs/tech/bswp.dat", "older\n");
  EXPECT_EQ(Line("copy c:\\node\\bswp.dat C:\\MSGS").status, 0);
  EXPECT_EQ(Read("msgs/BSWP.DAT"), "template\n");
  // Into a directory that already holds the name in another case.
  EXPECT_EQ(Line("COPY node/BSWP.DAT msgs\\TECH\\").status, 0);
  EXPECT_EQ(Read("msgs/tech/bswp.dat"), "template\n");
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "bswp.dat"}));
}

TEST_F(BrimcmdTest, FailedCopiesSayWhyAndChangeNothing) {
  Write("msgs/tech/Lastread", "old\n");
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"Copy C:\\NODE\\MISSING.DAT C:\\MSGS\\TECH\\Lastread",
       "File not found - C:\\NODE\\MISSING.DAT\n"},
      {"Copy C:\\NONE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread", "Path not found - C:\\NONE\\BSWP.DAT\n"},
      {"Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\NONE\\Lastread",
       "Path not found - C:\\MSGS\\NONE\\Lastread\n"},
      {"Copy C:\\MSGS\\TECH\\LASTREAD C:\\MSGS\\TECH\\Lastread",
       "File cannot be copied onto itself - C:\\MSGS\\TECH\\Lastread\n"},
      {"Copy C:\\NODE C:\\MSGS\\TECH\\Lastread", "Cannot copy a directory - C:\\NODE\n"},
      {"Copy C:\\NODE\\BSWP.DAT", "The syntax of the command is incorrect.\n"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Line(c.line + " >nul");
    EXPECT_EQ(outcome.status, 1) << c.line;
    EXPECT_EQ(outcome.err, c.message) << c.line;
    EXPECT_EQ(Read("msgs/tech/Lastread"), "old\n") << c.line;
  }
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "Lastread"}));
}

// Whoever may write an area may plant these in it; a copy run as root must
// still write nothing outside it, wait for nothing and keep a read-only file.
TEST_F(BrimcmdTest, ACopyNeverWritesThroughALinkNorWaitsForAFifoNorReplacesAReadOnlyFile) {
  fs::create_directories(root_ / "outside" / "dir");
  Write("outside/secret", "secret\n");
  ASSERT_EQ(::mkfifo(Host("node/FIFO.DAT").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root_ / "node" / "ZERO.DAT");
  const fs::path lastread = root_ / "msgs" / "tech" / "Lastread";
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string source;
    std::string message;  // empty: copied
    std::string after;    // Lastread's bytes afterwards; empty: the FIFO left as it was
  } cases[] = {
      {"a link to a file outside", [&] { fs::create_symlink(Host("outside/secret"), lastread); },
       "BSWP.DAT", "", "template\n"},
      {"a link to a directory outside",
       [&] { fs::create_directory_symlink(Host("outside/dir"), lastread); }, "BSWP.DAT", "",
       "template\n"},
      {"a dangling link", [&] { fs::create_symlink(Host("outside/none"), lastread); }, "BSWP.DAT",
       "", "template\n"},
      {"a read-only file",
       [&] {
         Write("msgs/tech/Lastread", "old\n");
         fs::permissions(lastread, fs::perms::owner_read | fs::perms::group_read);
       },
       "BSWP.DAT", "Access denied - C:\\MSGS\\TECH\\Lastread\n", "old\n"},
      // Written in place, never replaced; without a reader, at once refused.
      {"a FIFO as the destination", [&] { ::mkfifo(lastread.c_str(), 0600); }, "BSWP.DAT",
       "Cannot write C:\\MSGS\\TECH\\Lastread: No such device or address\n", ""},
      {"a FIFO as the source", [&] { Write("msgs/tech/Lastread", "old\n"); }, "FIFO.DAT",
       "Cannot copy what is not a file - C:\\NODE\\FIFO.DAT\n", "old\n"},
      {"a link to a device, off the drives", [&] { Write("msgs/tech/Lastread", "old\n"); },
       "ZERO.DAT", "File not found - C:\\NODE\\ZERO.DAT\n", "old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(lastread);
    c.plant();
    std::string source = "C:\\NODE\\" + c.source;
    Outcome outcome = Line("Copy " + source + " C:\\MSGS\\TECH\\Lastread");
    EXPECT_EQ(outcome.status, c.message.empty() ? 0 : 1);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(Read("outside/secret"), "secret\n");
    EXPECT_TRUE(fs::is_empty(root_ / "outside" / "dir"));
    // The FIFO stays a FIFO, and is not to be read here either.
    EXPECT_EQ(fs::is_fifo(fs::symlink_status(lastread)), c.after.empty());
    if (!c.after.empty()) {
      EXPECT_EQ(Read("msgs/tech/Lastread"), c.after);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lastread)));
    }
    EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "Lastread"}));
  }
}

TEST_F(BrimcmdTest, ACopyThatCannotReadItsSourceLeavesTheOldFileWhole) {
  Write("msgs/tech/Lastread", "old\n");
  // Opens as a file, but the first read fails.
  more_environment_ = {"DOS_DRIVE_P=/proc/self"};
  Outcome outcome = Line("Copy P:\\mem C:\\MSGS\\TECH\\Lastread");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.err.starts_with("Cannot read P:\\mem: ")) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(Read("msgs/tech/Lastread"), "old\n");
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "Lastread"}));
}

// A source that would wait for its next bytes fails at once. The null device
// is the one source copied that is not a file; here it is a FIFO that a
// writer holds open and never writes to, in a /dev of the test's own.
TEST_F(BrimcmdTest, ACopyWhoseSourceWouldWaitFailsAtOnce) {
  Write("msgs/tech/Lastread", "old\n");
  PrivateDevRun ran = RunWithPrivateDev([&] {
    // Opened for reading and writing, it waits for no reader; the writer
    // lasts as long as this process.
    bool made = ::mkfifo("/dev/null", 0666) == 0 && ::open("/dev/null", O_RDWR | O_CLOEXEC) >= 0;
    Outcome outcome = Line("Copy NUL C:\\MSGS\\TECH\\Lastread");
    Write("io/seen", std::to_string(outcome.signal) + " " + std::to_string(outcome.status) + "\n" +
                         outcome.err);
    return made;
  });
  if (ran == PrivateDevRun::kUnavailable) {
    GTEST_SKIP() << "no private mount namespace here (needs root)";
  }
  ASSERT_EQ(ran, PrivateDevRun::kDone);
  EXPECT_EQ(Read("io/seen"), "0 1\nCannot read NUL: Resource temporarily unavailable\n");
  EXPECT_EQ(Read("msgs/tech/Lastread"), "old\n");
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "Lastread"}));
}

TEST_F(BrimcmdTest, AFifoWithAReaderIsWrittenInPlace) {
  const std::string fifo = Host("msgs/tech/Lastread");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there before the copy, and never waits: once the copy has
  // written and closed its end, everything it wrote is in the pipe.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Outcome outcome = Line("Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread");
  std::string read;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
    read.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reader);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kCopied);
  EXPECT_EQ(read, "template\n");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// Devices are written in place and never replaced, and /dev/stdout is the
// copy's output. Each case runs in a mount namespace of its own, its /dev a
// fresh tmpfs holding only the nodes made here: the machine's /dev is never
// touched. Drive D: is that /dev.
TEST_F(BrimcmdTest, ACopyToADeviceWritesItInPlaceAndNeverReplacesIt) {
  more_environment_ = {"DOS_DRIVE_D=/dev"};
  struct Case {
    std::string destination;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"D:\\NULL", 0, kCopied, ""},
      {"D:\\FULL", 1, "", "Cannot write D:\\FULL: No space left on device\n"},
      {"D:\\STDOUT", 0, std::string("template\n") + kCopied, ""},
      {"D:\\STDERR", 0, kCopied, "template\n"},
      {"D:\\READONLY", 1, "", "Access denied - D:\\READONLY\n"},
      {"D:\\FIFO", 1, "", "Cannot write D:\\FIFO: No such device or address\n"},
      // Through a link, a device is neither written nor replaced.
      {"D:\\CONSOLE", 1, "", "Cannot replace what is not a file - D:\\CONSOLE\n"},
  };
  // What /dev holds, by kind: c(haracter device), p (FIFO) or l(ink).
  const std::string kinds = "console:l full:c null:c readonly:c stdout:l stderr:l fifo:p ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    fs::remove(Host("io/kinds"));
    PrivateDevRun ran = RunWithPrivateDev([&] {
      bool made = ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                  ::mknod("/dev/full", S_IFCHR | 0666, makedev(1, 7)) == 0 &&
                  ::mknod("/dev/readonly", S_IFCHR | 0444, makedev(1, 3)) == 0 &&
                  ::symlink("/proc/self/fd/1", "/dev/stdout") == 0 &&
                  ::symlink("/proc/self/fd/2", "/dev/stderr") == 0 &&
                  ::symlink("/dev/null", "/dev/console") == 0 && ::mkfifo("/dev/fifo", 0600) == 0;
      Outcome outcome = Line("COPY C:\\NODE\\BSWP.DAT " + c.destination);
      Write("io/kinds",
            std::to_string(outcome.status) + "\n" +
                DevKinds({"console", "full", "null", "readonly", "stdout", "stderr", "fifo"}));
      return made;
    });
    if (ran == PrivateDevRun::kUnavailable) {
      GTEST_SKIP() << "no private mount namespace here (needs root)";
    }
    ASSERT_EQ(ran, PrivateDevRun::kDone);
    EXPECT_EQ(Read("io/kinds"), std::to_string(c.status) + "\n" + kinds);
    EXPECT_EQ(Read("io/out"), c.out);
    EXPECT_EQ(Read("io/err"), c.err);
  }
}

TEST_F(BrimcmdTest, ACopyIntoADirectoryItCannotWriteLeavesTheOldFileWhole) {
  Write("msgs/tech/Lastread", "old\n");
  fs::permissions(root_ / "msgs" / "tech", fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(Host("msgs/tech").c_str(), W_OK) == 0 && !SetImmutable(Host("msgs/tech"), true)) {
    GTEST_SKIP() << "running with privileges that write into any directory";
  }
  Outcome outcome = Line("Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(
      outcome.err.starts_with("Cannot write to the directory of C:\\MSGS\\TECH\\Lastread: "))
      << outcome.err;
  EXPECT_EQ(Read("msgs/tech/Lastread"), "old\n");
  EXPECT_EQ(Names("msgs/tech"), (std::vector<std::string>{"2.msg", "Lastread"}));
}

// The file size limit that stands in for a full disk.
constexpr rlim_t kLimit = 4096;

// A log with no more room: the line still runs, and standard error names the
// log and why.
TEST_F(BrimcmdTest, ALogThatCannotBeWrittenIsToldByNameAndWhy) {
  const std::string log = Host("io/brimcmd.log");
  more_environment_ = {"BRIMCMD_LOG=" + log};
  struct Case {
    std::size_t before;
    std::string why;
  } cases[] = {
      {kLimit - 4, "No space left on device"},  // the write falls short
      {kLimit, "File too large"},               // nothing is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Write("io/brimcmd.log", std::string(c.before, 'x'));
    // The limit binds a child of its own, and brimcmd with it.
    pid_t pid = fork();
    if (pid == 0) {
      const rlimit limit{kLimit, kLimit};
      bool ran = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                 Line("echo ran").status == 0;
      _exit(ran ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read("io/out"), "ran\n");
    EXPECT_EQ(Read("io/err"), "Cannot write the log " + log + ": " + c.why + "\n");
    EXPECT_EQ(fs::file_size(log), std::max<std::size_t>(c.before, kLimit));
  }
}

TEST_F(BrimcmdTest, RedirectionsWhereverTheyStand) {
  Write("words.txt", "pear\napple\n");
  EXPECT_EQ(Line("echo hidden >nul").out, "");
  EXPECT_EQ(Line("echo hidden>NUL:").out, "");
  EXPECT_EQ(Line(">c:\\msgs\\nul.txt echo hidden").out, "");
  EXPECT_EQ(Line(" >nul").status, 0);

  EXPECT_EQ(Line("echo one>Log.txt").out, "");
  EXPECT_EQ(Line("echo two >> LOG.TXT").status, 0);
  EXPECT_EQ(Read("Log.txt"), "one\ntwo \n");
  EXPECT_EQ(Line("sort <WORDS.TXT > sorted.txt").status, 0);
  EXPECT_EQ(Read("sorted.txt"), "apple\npear\n");

  Outcome missing = Line("sort < none.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "File not found - none.txt\n");
}

// Beside the node, a directory outside every drive, which holds a file
// SECRET, and links into it from drive C:.
class BrimcmdLinkTest : public BrimcmdTest {
 protected:
  void SetUp() override {
    BrimcmdTest::SetUp();
    Fresh();
  }

  // The drive's io/ as a case finds it: a file SECRET, and a directory D
  // holding another.
  void Fresh() {
    fs::remove_all(root_ / "io");
    fs::create_directories(root_ / "io" / "D");
    Write("io/D/SECRET", "inside\n");
    Write("io/SECRET", "inside\n");
    fs::remove_all(outside_);
    fs::create_directories(outside_);
    std::ofstream(outside_ / "SECRET", std::ios::binary) << "outside the drive\n";
  }

  // Every entry below the outside directory: what it is, and a file's bytes
  // or where a link leads.
  Files Outside() const { return SnapshotHostEntries(outside_); }

  // The drive's directory io/D, or its file io/SECRET, swapped for a link
  // to what stands outside in its place.
  void SwapDirectory() const {
    fs::rename(root_ / "io" / "D", root_ / "io" / "D.old");
    fs::create_directory_symlink(outside_, root_ / "io" / "D");
  }
  void SwapFile() const {
    fs::remove(root_ / "io" / "SECRET");
    fs::create_symlink(outside_ / "SECRET", root_ / "io" / "SECRET");
  }

  // Runs `line` held between its planning and its carrying out, and has
  // `swap` change the drive there: the line is the last command of a pipe
  // whose first opens two FIFOs of the drive, IO\GATE.IN to read, which
  // opens once the line is planned, and then IO\GATE.OUT to write, which
  // waits for the reader that comes only once `swap` is done. Every wait is
  // bounded.
  Outcome LineSwappedAfterLookup(const std::string& line, const std::function<void()>& swap) {
    const std::string gate_in = Host("io/GATE.IN");
    const std::string gate_out = Host("io/GATE.OUT");
    EXPECT_EQ(::mkfifo(gate_in.c_str(), 0600), 0);
    EXPECT_EQ(::mkfifo(gate_out.c_str(), 0600), 0);
    pid_t pid =
        Spawn({BRIMCMD_PATH, "/C", "ECHO gate <C:\\IO\\GATE.IN >C:\\IO\\GATE.OUT | " + line});
    // Opening for writing without waiting succeeds only once a reader waits.
    int opened = -1;
    for (int tries = 0; pid > 0 && opened < 0 && tries < 1000; ++tries) {
      opened = ::open(gate_in.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (opened < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    Descriptor planned(opened);
    EXPECT_GE(planned.Get(), 0) << "the line was never planned";
    swap();
    Descriptor reader(::open(gate_out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_GE(reader.Get(), 0);
    return Finish(pid);
  }

  TestDirectory outside_dir_{"brimcmd_outside"};
  const fs::path outside_ = outside_dir_.Path();
};

// A link that leads off the drives is as good as missing, for what is read,
// removed and written alike; one into the drives is followed.
TEST_F(BrimcmdLinkTest, NoCommandReachesThroughALinkOffTheDrives) {
  const fs::path link = root_ / "io" / "LINK";
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string line;
    std::string message;  // empty: carried out
  } cases[] = {
      {"written through a link to a file outside",
       [&] { fs::create_symlink(outside_ / "SECRET", link); }, "echo x >C:\\IO\\LINK",
       "File not found - C:\\IO\\LINK\n"},
      {"appended through a link to a file outside",
       [&] { fs::create_symlink(outside_ / "SECRET", link); }, "echo x >>C:\\IO\\LINK",
       "File not found - C:\\IO\\LINK\n"},
      {"written through a dangling link outside",
       [&] { fs::create_symlink(outside_ / "NEW", link); }, "echo x >C:\\IO\\LINK",
       "File not found - C:\\IO\\LINK\n"},
      {"written through a link to a directory outside",
       [&] { fs::create_directory_symlink(outside_, link); }, "echo x >C:\\IO\\LINK\\NEW",
       "Path not found - C:\\IO\\LINK\\NEW\n"},
      {"typed through a link to a file outside",
       [&] { fs::create_symlink(outside_ / "SECRET", link); }, "TYPE C:\\IO\\LINK",
       "File not found - C:\\IO\\LINK\n"},
      {"read through a link to a file outside",
       [&] { fs::create_symlink(outside_ / "SECRET", link); }, "sort <C:\\IO\\LINK",
       "File not found - C:\\IO\\LINK\n"},
      {"deleted through a link to a directory outside",
       [&] { fs::create_directory_symlink(outside_, link); }, "DEL C:\\IO\\LINK\\SECRET",
       "Path not found - C:\\IO\\LINK\\SECRET\n"},
      {"written through a link into the drive",
       [&] { fs::create_symlink(root_ / "io" / "SECRET", link); }, "echo x >C:\\IO\\LINK", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.plant();
    Files before = Outside();
    Outcome outcome = Line(c.line);
    EXPECT_EQ(outcome.status, c.message.empty() ? 0 : 1);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Outside(), before);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(Read("io/SECRET"), c.message.empty() ? "x \n" : "inside\n");
  }
}

// A link swapped in after the lookup, for a directory on the way or for the
// file itself, leads nowhere: each command fails, telling why, and nothing
// outside is read, written or removed.
TEST_F(BrimcmdLinkTest, ALinkSwappedInAfterTheLookupLeadsNowhere) {
  struct Case {
    std::string line;
    bool file_swapped;  // else the directory on the way
    std::string told;   // how standard error starts
  } cases[] = {
      {"TYPE C:\\IO\\D\\SECRET", false, "Cannot read C:\\IO\\D\\SECRET: "},
      {"TYPE C:\\IO\\SECRET", true, "Cannot read C:\\IO\\SECRET: "},
      {"sort <C:\\IO\\D\\SECRET", false, "Cannot open C:\\IO\\D\\SECRET: "},
      {"DEL C:\\IO\\D\\SECRET", false, "Cannot delete C:\\IO\\D\\SECRET: "},
      {"echo x >C:\\IO\\D\\SECRET", false, "Cannot open C:\\IO\\D\\SECRET: "},
      {"echo x >>C:\\IO\\SECRET", true, "Cannot open C:\\IO\\SECRET: "},
      {"CD C:\\IO\\D", false, "Invalid directory - C:\\IO\\D\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Fresh();
    Files before = Outside();
    Outcome outcome =
        LineSwappedAfterLookup(c.line, [&] { c.file_swapped ? SwapFile() : SwapDirectory(); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.starts_with(c.told)) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Outside(), before);
  }
}

TEST_F(BrimcmdTest, APipeFeedsOneCommandIntoTheNext) {
  Write("words.txt", "pear\napple\nfig\n");
  EXPECT_EQ(Line("type words.txt | sort | head -n 2").out, "apple\nfig\n");
  EXPECT_EQ(Line("ECHO shout | tr a-z A-Z").out, "SHOUT \n");
  Outcome outcome = Line("echo x | nosuchtool");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Bad command or file name - nosuchtool\n");
}

// A reader that quits early ends the pipe, a built-in before it as much as a
// program: neither is left writing into a pipe nobody reads. The output is
// many times what a pipe holds.
TEST_F(BrimcmdTest, APipeEndsWhenItsReaderQuitsEarly) {
  Write("big.txt", std::string(std::size_t{4} << 20, 'x'));
  Script("cat.sh", "#!/bin/sh\nexec cat big.txt\n");
  Script("one.sh", "#!/bin/sh\nexec head -c 1\n");
  for (const char* line : {"TYPE C:\\BIG.TXT | C:\\ONE.SH", "C:\\CAT.SH | C:\\ONE.SH"}) {
    Outcome outcome = Line(line);
    EXPECT_EQ(outcome.signal, 0) << line;
    EXPECT_EQ(outcome.status, 0) << line;
    EXPECT_EQ(outcome.out, "x") << line;
  }
}

TEST_F(BrimcmdTest, ProgramsGetHostPathsForDosPaths) {
  Write("node/Show", "#!/bin/sh\nprintf '[%s]' \"$@\" \"$BRIM_MARK\"\n");
  fs::permissions(Host("node/Show"), fs::perms::owner_all);
  Outcome outcome =
      Line("SHOW /D14 C:\\MSGS\\TECH c:\\msgs\\tech\\Lastread \"two words\" C:\\NONE\\X", "node");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "[/D14][" + Host("msgs/tech") + "][" + Host("msgs/tech/Lastread") +
                             "][two words][C:\\NONE\\X][passed on]");
  // Every form that finds a program finds an argument's host path.
  EXPECT_EQ(Line("SHOW C:/MSGS/TECH C:MSGS\\TECH", "node").out,
            "[" + Host("msgs/tech") + "][" + Host("msgs/tech") + "][passed on]");
  // Found through the drive as a path, too, in those forms; its exit status
  // passes on.
  for (const char* program : {"c:\\node\\show", "C:/NODE/SHOW", "C:NODE\\Show"}) {
    EXPECT_EQ(Line(program).out, "[passed on]") << program;
  }
  EXPECT_EQ(Line("false").status, 1);
}

TEST_F(BrimcmdTest, NothingReachesAShell) {
  Write("node/noformat", "touch ran\n");
  fs::permissions(Host("node/noformat"), fs::perms::owner_all);
  Outcome echo = Line("echo a; touch ran && $(touch ran) `touch ran` %PATH% *");
  EXPECT_EQ(echo.out, "a; touch ran && $(touch ran) `touch ran` %PATH% *\n");
  Outcome script = Line("C:\\NODE\\NOFORMAT");
  EXPECT_EQ(script.status, 1);
  EXPECT_FALSE(fs::exists(root_ / "ran"));
}

TEST_F(BrimcmdTest, AnUnknownCommandIsABadCommand) {
  Outcome outcome = Line("PURGE /D14 C:\\MSGS\\TECH >nul");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "Bad command or file name - PURGE\n");
}

TEST_F(BrimcmdTest, BuiltInsInAnyCase) {
  Write("msgs/tech/old.msg", "x");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  } cases[] = {
      {{"/c", "Echo", "joined", "with", "blanks"}, 0, "joined with blanks\n"},
      {{"/C", "ECHO"}, 0, "ECHO is on.\n"},
      {{"/C", "rem nothing > here"}, 0, ""},
      {{"/C", "TYPE C:\\MSGS\\TECH\\2.MSG"}, 0, "a message\n"},
      {{"/C", "del C:\\MSGS\\TECH\\OLD.MSG"}, 0, ""},
      {{"/C", "erase C:\\MSGS\\TECH\\OLD.MSG"}, 1, ""},
      {{"/C", "chdir"}, 0, root_.string() + "\n"},
      {{"/C", "Exit 7"}, 7, ""},
      {{"/C", "exit"}, 0, ""},
      {{"/C", "C: >nul"}, 0, ""},
      {{"/C", "q:"}, 1, ""},
  };
  for (const Case& c : cases) {
    Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments[1];
    EXPECT_EQ(outcome.out, c.out) << c.arguments[1];
  }
  EXPECT_FALSE(fs::exists(root_ / "msgs" / "tech" / "old.msg"));
}

TEST_F(BrimcmdTest, InteractiveModeReadsLinesUntilExit) {
  std::string root = root_.string();
  Outcome outcome = Run({}, "echo one\ncd C:\\MSGS\r\nc:\ntype tech\\2.msg\nexit 3\necho never\n");
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out, root + ">one\n" + root + ">" + root + "/msgs>" + root +
                             "/msgs>a message\n" + root + "/msgs>");

  Outcome ended = Run({}, "echo off\necho quiet\nfrob\n");
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.out, root + ">quiet\n");
  EXPECT_EQ(ended.err, "Bad command or file name - frob\n");
}

TEST_F(BrimcmdTest, AProgramAloneOnTheLineTakesTheInterpretersPlace) {
  Script("node/pid", "#!/bin/sh\necho $$\n");
  Outcome alone = Line("C:\\NODE\\PID");
  EXPECT_EQ(alone.out, std::to_string(alone.pid) + "\n");
  // In a pipe, and in interactive mode, programs run in processes of their own.
  Outcome piped = Line("C:\\NODE\\PID | cat");
  EXPECT_NE(piped.out, std::to_string(piped.pid) + "\n");
  Outcome interactive = Run({}, "echo off\nC:\\NODE\\PID\necho still here\n");
  EXPECT_EQ(interactive.status, 0);
  EXPECT_TRUE(interactive.out.ends_with("\nstill here\n")) << interactive.out;
  EXPECT_NE(interactive.out, std::to_string(interactive.pid) + "\nstill here\n");

  // Whoever started the interpreter sees the program's own end.
  struct Case {
    std::string body;
    int status;
    int signal;
  } cases[] = {
      {"exit 7", 7, 0},
      {"exit 0", 0, 0},
      {"kill -TERM $$", -1, SIGTERM},
  };
  for (const Case& c : cases) {
    Script("node/ends", "#!/bin/sh\n" + c.body + "\n");
    Outcome outcome = Line("C:\\NODE\\ENDS >nul");
    EXPECT_EQ(outcome.status, c.status) << c.body;
    EXPECT_EQ(outcome.signal, c.signal) << c.body;
  }
}

TEST_F(BrimcmdTest, AProgramInPlaceStartsAsItWouldDirectly) {
  // The descriptors the program holds (its own listing of them included),
  // and its blocked, ignored and caught signals.
  struct Case {
    std::vector<std::string> direct;
    std::string line;
  } cases[] = {
      {{"/bin/ls", "/proc/self/fd"}, "ls /proc/self/fd <C:\\NODE\\BSWP.DAT >C:\\IO\\SEEN"},
      {{"/bin/grep", "^Sig[BIC]", "/proc/self/status"},
       "grep ^Sig[BIC] /proc/self/status <C:\\NODE\\BSWP.DAT >C:\\IO\\SEEN"},
  };
  for (const Case& c : cases) {
    Outcome direct = Start(c.direct);
    ASSERT_EQ(direct.status, 0) << c.line;
    ASSERT_FALSE(direct.out.empty()) << c.line;
    Outcome in_place = Line(c.line);
    EXPECT_EQ(in_place.status, 0) << c.line;
    EXPECT_EQ(in_place.err, "") << c.line;
    EXPECT_EQ(Read("io/SEEN"), direct.out) << c.line;
  }
}

TEST_F(BrimcmdTest, ARedirectionReachesTheProgramWhereverItWasOpened) {
  Write("io/words", "pear\napple\n");
  Outcome in_place = Line("sort <C:\\IO\\WORDS >C:\\IO\\SORTED");
  EXPECT_EQ(in_place.status, 0);
  EXPECT_EQ(in_place.out, "");
  EXPECT_EQ(Read("io/SORTED"), "apple\npear\n");

  // Started with its standard output closed, the interpreter opens the
  // redirection onto descriptor 1 itself; the program must still get it.
  close_stdout_ = true;
  struct Case {
    std::string mode;
    std::vector<std::string> arguments;
    std::string input;
  } cases[] = {
      {"/C", {"/C", "sort C:\\IO\\WORDS >C:\\IO\\SORTED"}, ""},
      {"interactive", {}, "sort C:\\IO\\WORDS >C:\\IO\\SORTED\n"},
  };
  for (const Case& c : cases) {
    fs::remove(Host("io/SORTED"));
    Outcome outcome = Run(c.arguments, c.input);
    EXPECT_EQ(outcome.status, 0) << c.mode;
    EXPECT_EQ(outcome.err, "") << c.mode;
    EXPECT_EQ(Read("io/SORTED"), "apple\npear\n") << c.mode;
  }
}

TEST_F(BrimcmdTest, AProgramThatCannotStartIsReported) {
  Write("node/noformat", "no interpreter line\n");
  fs::permissions(Host("node/noformat"), fs::perms::owner_all);
  Script("node/lost", "#!/nonexistent/sh\n");
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"C:\\NODE\\NOFORMAT >C:\\IO\\X", "Cannot run C:\\NODE\\NOFORMAT: Exec format error\n"},
      {"C:\\NODE\\LOST <C:\\NODE\\BSWP.DAT >nul",
       "Cannot run C:\\NODE\\LOST: No such file or directory\n"},
      {"PURGE >C:\\IO\\X", "Bad command or file name - PURGE\n"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Line(c.line);
    EXPECT_EQ(outcome.status, 1) << c.line;
    EXPECT_EQ(outcome.err, c.message) << c.line;
    EXPECT_EQ(outcome.out, "") << c.line;
  }
  EXPECT_EQ(Read("io/X"), "");
}

}  // namespace
