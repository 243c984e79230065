// A real CrashMail II node (Debian's crashmail): mail written by crashwrite
// and tossed by crashmail, the area list from crashexport converted by
// brimareas in the quiet preparatory command, the sweep run by the example
// nightly-sweep wrapper with the example cleaning script, then new mail
// tossed and every area read by crashmaint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplate = "template lastread\n";

struct Echo {
  std::string tag;
  std::string settings;   // KEEPNUM and KEEPDAYS lines
  int messages;           // tossed before the sweep
  int aged;               // of them, the oldest made 30 days old
  std::vector<int> kept;  // the numbers (from 1) of the messages left, oldest first
};

const std::vector<Echo>& Echoes() {
  static const std::vector<Echo> echoes = {
      {"TECH", "KEEPNUM 3\n", 6, 0, {4, 5, 6}},
      {"CHAT", "KEEPNUM 10\n", 4, 0, {1, 2, 3, 4}},
      {"GAMES", "KEEPDAYS 7\n", 5, 2, {3, 4, 5}},
      {"BOOKS", "KEEPNUM 2\nKEEPDAYS 14\n", 5, 1, {4, 5}},
      {"NEWS", "", 3, 0, {1, 2, 3}},
      {"MISC", "KEEPNUM 5\n", 0, 0, {}},
  };
  return echoes;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

class CrashmailTest : public NodeTest {
 protected:
  void SetUp() override {
    for (const char* dir : {"in", "out", "tmp", "create", "batch1", "batch2"}) {
      fs::create_directories(Host(dir));
    }
    std::string prefs = "SYSOP \"Sysop\"\nLOGFILE \"" + Path("crashmail.log") +
                        "\"\nLOGLEVEL 3\nDUPEFILE \"" + Path("dupes") +
                        "\" 1000\nDUPEMODE BAD\n"
                        "INBOUND \"" +
                        Path("in") + "\"\nOUTBOUND \"" + Path("out") + "\"\nTEMPDIR \"" +
                        Path("tmp") + "\"\nCREATEPKTDIR \"" + Path("create") + "\"\nPACKETDIR \"" +
                        Path("out") + "\"\nSTATSFILE \"" + Path("stats") +
                        "\"\nNOROUTE\nMSG_HIGHWATER\nAKA 2:250/10\n"
                        "NODE 2:250/1 \"\" \"\" PACKNETMAIL\n"
                        "NETMAIL \"NETMAIL\" 2:250/10 MSG \"" +
                        Path("msgs/netmail") +
                        "\"\n"
                        "AREA \"BAD\" 2:250/10 MSG \"" +
                        Path("msgs/bad") + "\"\n";
    for (const Echo& echo : Echoes()) {
      prefs += "AREA \"" + echo.tag + "\" 2:250/10 MSG \"" + Path("msgs/" + Lower(echo.tag)) +
               "\"\nEXPORT %2:250/1\n" + echo.settings;
    }
    Write("crashmail.prefs", prefs);
    for (const char* area : {"netmail", "bad", "tech", "chat", "games", "books", "news", "misc"}) {
      fs::create_directories(Host("msgs/" + std::string(area)));
    }
    Write("text.txt", "Hello from the uplink.\n");
    Write("bswp.dat", kTemplate);
    Write("bswp.cfg",
          "C:\r\n"
          "crashexport C:\\CRASHMAIL.PREFS /dev/stdout AREASBBS | brimareas --netmail "
          "C:\\MSGS\\NETMAIL --bad C:\\MSGS\\BAD - AREAS.BBS\r\n"
          "REM\r\n"
          "C:\\BIN\\CRASHMAIL-CLEAN C:\\CRASHMAIL.PREFS\r\n");
    fs::create_directories(Host("bin"));
    fs::copy_file(CRASHMAIL_EXAMPLE_PATH "/crashmail-clean", Host("bin/crashmail-clean"));
  }

  std::string Path(const std::string& relative) const { return Host(relative).string(); }

  // Runs a program of the crashmail package, with no terminal.
  DetachedRun Crash(std::vector<std::string> argv) const {
    argv[0] = "/usr/bin/" + argv[0];
    return RunDetached({argv, {"PATH=/usr/bin:/bin"}, Path("")});
  }

  // One echomail message, its subject "<tag> <number>", in `batch`.
  void Post(const std::string& batch, const std::string& area, const std::string& subject) const {
    DetachedRun run = Crash({"crashwrite", "DIR", Path(batch), "FROMNAME", "Bob", "FROMADDR",
                             "2:250/1", "TEXT", Path("text.txt"), "TONAME", "All", "AREA", area,
                             "ORIGIN", "Uplink", "PKTTOADDR", "2:250/10", "SUBJECT", subject});
    ASSERT_EQ(run.exit_code, 0) << run.standard_output << run.standard_error;
  }

  void Toss(const std::string& batch) const {
    DetachedRun run = Crash(
        {"crashmail", "SETTINGS", Path("crashmail.prefs"), "TOSSDIR", Path(batch), "NOSECURITY"});
    ASSERT_EQ(run.exit_code, 0) << run.standard_output << run.standard_error;
  }

  // The subjects of an area's messages in the order of their numbers, from
  // 2.msg (1.msg is the highwater mark), up to the first number missing.
  std::vector<std::string> Subjects(const std::string& area) const {
    std::vector<std::string> subjects;
    for (int number = 2; fs::exists(Host("msgs/" + area + "/" + std::to_string(number) + ".msg"));
         ++number) {
      // A *.msg header: from (36 bytes), to (36), then the subject (72).
      std::string header = Read("msgs/" + area + "/" + std::to_string(number) + ".msg");
      std::string subject = header.size() >= 144 ? header.substr(72, 72) : "";
      subjects.push_back(subject.substr(0, subject.find('\0')));
    }
    return subjects;
  }

  // The *.msg files of an area.
  int MessageFiles(const std::string& area) const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(Host("msgs/" + area))) {
      count += entry.path().extension() == ".msg" ? 1 : 0;
    }
    return count;
  }
};

TEST_F(CrashmailTest, RealNode) {
  ASSERT_TRUE(fs::exists("/usr/bin/crashmail") && fs::exists("/usr/bin/crashmaint"))
      << "the crashmail package is missing: scripts/setup test installs it";
  // crashmail cuts the directories of its areas at 80 characters.
  ASSERT_LE(Path("msgs/netmail").size(), 80U) << "a shorter TMPDIR, please";

  // All of the first mail is written into one directory within the same few
  // seconds: crashwrite numbers the packets there, and with them the MSGIDs.
  ASSERT_EQ(Crash({"crashwrite", "DIR", Path("batch1"), "FROMNAME", "Bob", "FROMADDR", "2:250/1",
                   "TOADDR", "2:250/10", "TONAME", "Sysop", "TEXT", Path("text.txt"), "SUBJECT",
                   "netmail 1"})
                .exit_code,
            0);
  Post("batch1", "NOSUCH", "unknown area");
  for (const Echo& echo : Echoes()) {
    for (int i = 1; i <= echo.messages; ++i) {
      Post("batch1", echo.tag, Lower(echo.tag) + " " + std::to_string(i));
    }
  }
  Toss("batch1");
  // Exporting leaves each area's highwater mark in 1.msg.
  ASSERT_EQ(Crash({"crashmail", "SETTINGS", Path("crashmail.prefs"), "SCAN"}).exit_code, 0);
  std::time_t first_mail = std::time(nullptr);

  // The reader's own lastread in another letter case: the reset must find it.
  Write("msgs/tech/lastread", "what the reader had read\n");
  auto month_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (const Echo& echo : Echoes()) {
    ASSERT_EQ(Subjects(Lower(echo.tag)).size(), static_cast<std::size_t>(echo.messages))
        << echo.tag << "\n"
        << Read("crashmail.log");
    for (int number = 2; number < 2 + echo.aged; ++number) {
      fs::last_write_time(Host("msgs/" + Lower(echo.tag) + "/" + std::to_string(number) + ".msg"),
                          month_ago);
    }
  }
  Files netmail = Snapshot("msgs/netmail");
  Files bad = Snapshot("msgs/bad");
  ASSERT_EQ(Subjects("netmail"), std::vector<std::string>{"netmail 1"});
  ASSERT_EQ(Subjects("bad"), std::vector<std::string>{"unknown area"});

  std::string build = fs::path(BRIMSWEEP_PATH).parent_path().string();
  DetachedRun sweep = RunDetached({{CRASHMAIL_EXAMPLE_PATH "/nightly-sweep"},
                                   {"PATH=" + build + ":/usr/bin:/bin", "BRIM_NODE=" + Path(""),
                                    "BRIMCMD_LOG=" + Path("sweep.log")},
                                   Path("")});
  EXPECT_EQ(sweep.exit_code, 0);
  EXPECT_EQ(sweep.standard_output, "");
  EXPECT_EQ(sweep.standard_error, "");
  EXPECT_FALSE(fs::exists(Host("crashmail.prefs.busy")));
  // The two preparatory commands, then the cleaning and the reset of each
  // echo area that holds mail, every one of them in order.
  std::string log = Read("sweep.log");
  int lines = 0;
  for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos;
       start = end + 1, ++lines) {
    EXPECT_NE(log.substr(start, end - start).find("\texit 0\t"), std::string::npos) << log;
  }
  EXPECT_EQ(lines, 2 + 2 * 5) << log;
  EXPECT_NE(log.find("/bin/crashmail-clean " + Path("crashmail.prefs") + " " + Path("msgs/tech") +
                     " >/dev/null\texit 0"),
            std::string::npos)
      << log;

  std::string areas = Read("AREAS.BBS");
  EXPECT_NE(areas.find("\r\nC:\\msgs\\netmail NETMAIL\r\nC:\\msgs\\bad BAD \r\n"
                       "C:\\msgs\\tech TECH 2:250/1\r\n"),
            std::string::npos)
      << areas;
  EXPECT_EQ(Snapshot("msgs/netmail"), netmail);
  EXPECT_EQ(Snapshot("msgs/bad"), bad);
  for (const Echo& echo : Echoes()) {
    std::string area = Lower(echo.tag);
    std::vector<std::string> kept;
    for (int i : echo.kept) {
      kept.push_back(area + " " + std::to_string(i));
    }
    EXPECT_EQ(Subjects(area), kept) << echo.tag;
    if (echo.messages > 0) {
      EXPECT_TRUE(fs::exists(Host("msgs/" + area + "/1.msg"))) << echo.tag;
      EXPECT_EQ(MessageFiles(area), 1 + static_cast<int>(kept.size())) << echo.tag;
      EXPECT_EQ(Read("msgs/" + area + (area == "tech" ? "/lastread" : "/Lastread")), kTemplate)
          << echo.tag;
    } else {
      // No 2.msg: not swept, so no Lastread made.
      EXPECT_EQ(Snapshot("msgs/" + area).size(), 0U) << echo.tag;
    }
  }
  EXPECT_FALSE(fs::exists(Host("msgs/tech/Lastread")));

  // New mail, with MSGIDs of a later second than the first mail's, lands
  // after the renumbered messages, and none of it is a dupe.
  while (std::time(nullptr) <= first_mail) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const Echo& echo : Echoes()) {
    Post("batch2", echo.tag, "new in " + Lower(echo.tag));
  }
  Toss("batch2");
  EXPECT_EQ(Snapshot("msgs/bad"), bad);
  for (const Echo& echo : Echoes()) {
    std::vector<std::string> subjects = Subjects(Lower(echo.tag));
    ASSERT_EQ(subjects.size(), echo.kept.size() + 1) << echo.tag;
    EXPECT_EQ(subjects.back(), "new in " + Lower(echo.tag));
  }

  DetachedRun maint = Crash({"crashmaint", "SETTINGS", Path("crashmail.prefs"), "PACK", "VERBOSE"});
  EXPECT_EQ(maint.exit_code, 0);
  EXPECT_EQ(maint.standard_output.find("rror"), std::string::npos) << maint.standard_output;
  for (const char* tag : {"NETMAIL", "BAD", "TECH", "CHAT", "GAMES", "BOOKS", "NEWS", "MISC"}) {
    EXPECT_NE(maint.standard_output.find("Processing " + std::string(tag) + "..."),
              std::string::npos)
        << tag;
  }
}

}  // namespace
