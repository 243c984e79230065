// A real CrashMail II node (Debian's crashmail): mail written by crashwrite
// and tossed by crashmail, the area list made by brimareas in the quiet
// preparatory command (from crashmail's configuration, or from crashexport's
// list), the sweep run by the example nightly-sweep wrapper with the example
// cleaning script, then new mail tossed and every area read by crashmaint.
// brimcmd, brimareas and the sweep share one log, read back line by line.
//
// The node has echo areas, a local area, a JAM area, an area on a second
// drive, a bad area whose directory is spelt in mixed case and an area whose
// directory holds a blank.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/ascii_case.h"
#include "e2e/node_fixture.h"
#include "services/version.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplate = "template lastread\n";

// How the sweep's area list is made.
enum class AreaSource { kConfiguration, kCrashexport };

struct Area {
  std::string tag;
  std::string keyword;    // AREA or LOCALAREA
  std::string dir;        // in the node
  std::string settings;   // KEEPNUM and KEEPDAYS lines
  int messages;           // tossed before the sweep
  int aged;               // of them, the oldest made 30 days old
  std::vector<int> kept;  // the numbers (from 1) of the messages left, oldest first
  // Whether the sweep cleans it, by how its list is made. crashexport leaves
  // out local areas; a directory with a blank cannot stand in AREAS.BBS.
  bool swept_from_configuration;
  bool swept_from_crashexport;
};

std::vector<int> All(int count) {
  std::vector<int> numbers;
  for (int i = 1; i <= count; ++i) {
    numbers.push_back(i);
  }
  return numbers;
}

const std::vector<Area>& Areas() {
  static const std::vector<Area> areas = {
      {"TECH", "AREA", "msgs/tech", "KEEPNUM 3\n", 6, 0, {4, 5, 6}, true, true},
      {"CHAT", "AREA", "msgs/chat", "KEEPNUM 10\n", 4, 0, {1, 2, 3, 4}, true, true},
      {"GAMES", "AREA", "msgs/games", "KEEPDAYS 7\n", 5, 2, {3, 4, 5}, true, true},
      {"BOOKS", "AREA", "msgs/books", "KEEPNUM 2\nKEEPDAYS 14\n", 5, 1, {4, 5}, true, true},
      {"NEWS", "AREA", "msgs/news", "", 3, 0, {1, 2, 3}, true, true},
      {"MISC", "AREA", "msgs/misc", "KEEPNUM 5\n", 0, 0, {}, false, false},
      {"LOCAL", "LOCALAREA", "msgs/local", "KEEPNUM 3\n", 6, 0, {4, 5, 6}, true, false},
      {"FAR", "AREA", "d/far", "KEEPNUM 2\n", 4, 0, {3, 4}, true, true},
      {"SPACED", "AREA", "msgs/with space", "KEEPNUM 1\n", 3, 0, {1, 2, 3}, false, false},
  };
  return areas;
}

// The JAM area, which the sweep passes over.
constexpr const char* kJamTag = "JAMMED";
constexpr const char* kJamBase = "msgs/jam/jammed";

class CrashmailTest : public NodeTest {
 protected:
  void SetUp() override {
    for (const char* dir : {"in", "out", "tmp", "create", "batch1", "batch2", "msgs/netmail",
                            "msgs/Bad", "msgs/jam"}) {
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
                        Path("msgs/netmail") + "\"\n";
    for (const Area& area : Areas()) {
      prefs += area.keyword + " \"" + area.tag + "\" 2:250/10 MSG \"" + Path(area.dir) + "\"\n" +
               (area.keyword == "AREA" ? "EXPORT %2:250/1\n" : "") + area.settings;
      fs::create_directories(Host(area.dir));
      // The bad area after the first echo area, the JAM area after the third.
      if (area.tag == "TECH") {
        prefs += "AREA \"BAD\" 2:250/10 MSG \"" + Path("msgs/Bad") + "\"\n";
      }
      if (area.tag == "GAMES") {
        prefs += "AREA \"" + std::string(kJamTag) + "\" 2:250/10 JAM \"" + Path(kJamBase) +
                 "\"\nEXPORT %2:250/1\nKEEPNUM 1\n";
      }
    }
    Write("crashmail.prefs", prefs);
    Write("text.txt", "Hello from the uplink.\n");
    Write("bswp.dat", kTemplate);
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
  std::vector<std::string> Subjects(const std::string& dir) const {
    std::vector<std::string> subjects;
    for (int number = 2; fs::exists(Host(dir + "/" + std::to_string(number) + ".msg")); ++number) {
      // A *.msg header: from (36 bytes), to (36), then the subject (72).
      std::string header = Read(dir + "/" + std::to_string(number) + ".msg");
      std::string subject = header.size() >= 144 ? header.substr(72, 72) : "";
      subjects.push_back(subject.substr(0, subject.find('\0')));
    }
    return subjects;
  }

  // The *.msg files of an area.
  int MessageFiles(const std::string& dir) const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(Host(dir))) {
      count += entry.path().extension() == ".msg" ? 1 : 0;
    }
    return count;
  }

  // The number (from 1) of the first line of the node's file `relative`
  // that begins with `start`.
  std::string LineOf(const std::string& relative, const std::string& start) const {
    std::string text = Read(relative);
    int number = 1;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++number) {
      if (text.compare(at, start.size(), start) == 0) {
        return std::to_string(number);
      }
    }
    return "none";
  }

  void SweepTheNode(AreaSource source);
};

void CrashmailTest::SweepTheNode(AreaSource source) {
  ASSERT_TRUE(fs::exists("/usr/bin/crashmail") && fs::exists("/usr/bin/crashmaint"))
      << "the crashmail package is missing: scripts/setup test installs it";
  // crashmail cuts the directories of its areas at 80 characters.
  ASSERT_LE(Path("msgs/with space").size(), 80U) << "a shorter TMPDIR, please";
  bool from_configuration = source == AreaSource::kConfiguration;
  Write("bswp.cfg", std::string("C:\r\n") +
                        (from_configuration
                             ? "brimareas --crashmail C:\\CRASHMAIL.PREFS AREAS.BBS\r\n"
                             : "crashexport C:\\CRASHMAIL.PREFS /dev/stdout AREASBBS | brimareas "
                               "--netmail C:\\MSGS\\NETMAIL --bad C:\\MSGS\\BAD - AREAS.BBS\r\n") +
                        "REM\r\nC:\\BIN\\CRASHMAIL-CLEAN C:\\CRASHMAIL.PREFS\r\n");
  auto swept = [&](const Area& area) {
    return from_configuration ? area.swept_from_configuration : area.swept_from_crashexport;
  };

  // All of the first mail is written into one directory within the same few
  // seconds: crashwrite numbers the packets there, and with them the MSGIDs.
  ASSERT_EQ(Crash({"crashwrite", "DIR", Path("batch1"), "FROMNAME", "Bob", "FROMADDR", "2:250/1",
                   "TOADDR", "2:250/10", "TONAME", "Sysop", "TEXT", Path("text.txt"), "SUBJECT",
                   "netmail 1"})
                .exit_code,
            0);
  Post("batch1", "NOSUCH", "unknown area");
  for (int i = 1; i <= 3; ++i) {
    Post("batch1", kJamTag, "jam " + std::to_string(i));
  }
  for (const Area& area : Areas()) {
    for (int i = 1; i <= area.messages; ++i) {
      Post("batch1", area.tag, AsciiLower(area.tag) + " " + std::to_string(i));
    }
  }
  Toss("batch1");
  // Exporting leaves each area's highwater mark in 1.msg.
  ASSERT_EQ(Crash({"crashmail", "SETTINGS", Path("crashmail.prefs"), "SCAN"}).exit_code, 0);
  std::time_t first_mail = std::time(nullptr);

  // The reader's own lastread in another letter case: the reset must find it.
  Write("msgs/tech/lastread", "what the reader had read\n");
  auto month_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (const Area& area : Areas()) {
    ASSERT_EQ(Subjects(area.dir).size(), static_cast<std::size_t>(area.messages))
        << area.tag << "\n"
        << Read("crashmail.log");
    for (int number = 2; number < 2 + area.aged; ++number) {
      fs::last_write_time(Host(area.dir + "/" + std::to_string(number) + ".msg"), month_ago);
    }
  }
  Files netmail = Snapshot("msgs/netmail");
  Files bad = Snapshot("msgs/Bad");
  Files jam = Snapshot("msgs/jam");
  Files spaced = Snapshot("msgs/with space");
  ASSERT_EQ(Subjects("msgs/netmail"), std::vector<std::string>{"netmail 1"});
  ASSERT_EQ(Subjects("msgs/Bad"), std::vector<std::string>{"unknown area"});
  ASSERT_EQ(jam.size(), 4U) << "the JAM area's four files";

  std::string build = fs::path(BRIMSWEEP_PATH).parent_path().string();
  DetachedRun sweep = RunDetached(
      {{CRASHMAIL_EXAMPLE_PATH "/nightly-sweep"},
       {"PATH=" + build + ":/usr/bin:/bin", "BRIM_NODE=" + Path(""), "DOS_DRIVE_D=" + Path("d"),
        "BRIMCMD_LOG=" + Path("sweep.log"), "BRIMSWEEP_LOG=" + Path("sweep.log")},
       Path("")});
  EXPECT_EQ(sweep.exit_code, 0);
  EXPECT_EQ(sweep.standard_output, "");
  EXPECT_FALSE(fs::exists(Host("crashmail.prefs.busy")));
  // What brimareas left out, and why, among what the wrapper may say.
  std::string said;
  for (std::size_t start = 0, end;
       (end = sweep.standard_error.find('\n', start)) != std::string::npos; start = end + 1) {
    if (sweep.standard_error.compare(start, 11, "brimareas: ") == 0) {
      said += sweep.standard_error.substr(start, end + 1 - start);
    }
  }
  std::string spaced_warning =
      "its name holds a blank, which would end the area's path in AREAS.BBS; left out\n";
  if (from_configuration) {
    EXPECT_EQ(said, "brimareas: line " + LineOf("crashmail.prefs", "AREA \"JAMMED\"") +
                        ": JAMMED is a JAM area, passed over: the sweep cleans *.msg areas only\n"
                        "brimareas: line " +
                        LineOf("crashmail.prefs", "AREA \"SPACED\"") + ": " +
                        Path("msgs/with space") + ": " + spaced_warning);
  } else {
    // crashexport's four lines of heading, then every area but the netmail
    // area and the local one, in the configuration's order.
    EXPECT_EQ(said, "brimareas: line 14: " + Path("msgs/with space") + ": " + spaced_warning);
  }

  // One log for all three programs. brimcmd's lines: the two preparatory
  // commands, then the cleaning and the reset of each area swept, every one
  // of them in order. The sweep's: its start, the same commands with their
  // exit status, the area without mail skipped, and its summary. And
  // brimareas' warnings.
  std::string log = Read("sweep.log");
  int areas_swept = 0;
  for (const Area& area : Areas()) {
    areas_swept += swept(area) ? 1 : 0;
  }
  std::vector<std::string> sweep_steps;
  int commands = 0;
  int own_lines = 0;
  for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string line = log.substr(start, end - start);
    if (line.find("\tbrimareas\t") == 19) {
      ++own_lines;
    } else if (line.find("\tbrimsweep\t") == 19) {
      // The step without the time it took.
      std::string step = line.substr(30);
      if (step.starts_with("run\t")) {
        EXPECT_NE(step.find("\texit 0\t"), std::string::npos) << log;
        step = "run";
      } else if (step.starts_with("end\t")) {
        step = step.substr(0, step.rfind('\t'));
      }
      sweep_steps.push_back(step);
    } else {
      ++commands;
      EXPECT_NE(line.find("\texit 0\t"), std::string::npos) << log;
    }
  }
  EXPECT_EQ(commands, 2 + 2 * areas_swept) << log;
  EXPECT_EQ(own_lines, from_configuration ? 2 : 1) << log;
  std::string node = fs::path(Path("")).parent_path().string();
  std::vector<std::string> steps = {"start\tBrimsweep version " + std::string(BRIM_VERSION) + "\t" +
                                    node + "\tC:=" + Path("") + "\tD:=" + Path("d")};
  steps.insert(steps.end(), 2, "run");
  for (const Area& area : Areas()) {
    if (area.tag == "MISC") {
      steps.push_back("skip\tC:\\\\msgs\\\\misc\tno 2.msg");
    } else if (swept(area)) {
      steps.insert(steps.end(), 2, "run");
    }
  }
  steps.push_back("end\tcleaned " + std::to_string(areas_swept) + "\tskipped 1\tpast the table 0");
  EXPECT_EQ(sweep_steps, steps) << log;
  EXPECT_NE(log.find("/bin/crashmail-clean " + Path("crashmail.prefs") + " " + Path("msgs/tech") +
                     " >/dev/null\texit 0"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("/bin/crashmail-clean " + Path("crashmail.prefs") + " " + Path("d/far") +
                     " >/dev/null\texit 0"),
            std::string::npos)
      << log;

  std::string areas = Read("AREAS.BBS");
  EXPECT_NE(
      areas.find(from_configuration
                     ? "C:\\msgs\\netmail NETMAIL\r\nC:\\msgs\\Bad BAD\r\nC:\\msgs\\tech TECH\r\n"
                     : "\r\nC:\\msgs\\netmail NETMAIL\r\nC:\\msgs\\Bad BAD \r\n"
                       "C:\\msgs\\tech TECH 2:250/1\r\n"),
      std::string::npos)
      << areas;
  EXPECT_NE(areas.find("D:\\far FAR"), std::string::npos) << areas;
  EXPECT_EQ(Snapshot("msgs/netmail"), netmail);
  EXPECT_EQ(Snapshot("msgs/Bad"), bad);
  EXPECT_EQ(Snapshot("msgs/jam"), jam);
  EXPECT_EQ(Snapshot("msgs/with space"), spaced);
  for (const Area& area : Areas()) {
    std::string name = AsciiLower(area.tag);
    std::vector<std::string> kept;
    for (int i : swept(area) ? area.kept : All(area.messages)) {
      kept.push_back(name + " " + std::to_string(i));
    }
    EXPECT_EQ(Subjects(area.dir), kept) << area.tag;
    // The scan leaves a highwater mark in the echo areas that hold mail.
    bool highwater = area.messages > 0 && area.keyword == "AREA";
    EXPECT_EQ(fs::exists(Host(area.dir + "/1.msg")), highwater) << area.tag;
    EXPECT_EQ(MessageFiles(area.dir), (highwater ? 1 : 0) + std::ssize(kept)) << area.tag;
    if (swept(area)) {
      EXPECT_EQ(Read(area.dir + (area.tag == "TECH" ? "/lastread" : "/Lastread")), kTemplate)
          << area.tag;
    } else {
      // Not swept, so no Lastread made.
      EXPECT_FALSE(fs::exists(Host(area.dir + "/Lastread"))) << area.tag;
    }
  }
  EXPECT_FALSE(fs::exists(Host("msgs/tech/Lastread")));

  // New mail, with MSGIDs of a later second than the first mail's, lands
  // after the renumbered messages, and none of it is a dupe.
  while (std::time(nullptr) <= first_mail) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const Area& area : Areas()) {
    Post("batch2", area.tag, "new in " + AsciiLower(area.tag));
  }
  Toss("batch2");
  EXPECT_EQ(Snapshot("msgs/Bad"), bad);
  for (const Area& area : Areas()) {
    std::vector<std::string> subjects = Subjects(area.dir);
    std::size_t before = swept(area) ? area.kept.size() : static_cast<std::size_t>(area.messages);
    ASSERT_EQ(subjects.size(), before + 1) << area.tag;
    EXPECT_EQ(subjects.back(), "new in " + AsciiLower(area.tag));
  }

  DetachedRun maint = Crash({"crashmaint", "SETTINGS", Path("crashmail.prefs"), "PACK", "VERBOSE"});
  EXPECT_EQ(maint.exit_code, 0);
  EXPECT_EQ(maint.standard_output.find("rror"), std::string::npos) << maint.standard_output;
  std::vector<std::string> tags = {"NETMAIL", "BAD", kJamTag};
  for (const Area& area : Areas()) {
    tags.push_back(area.tag);
  }
  for (const std::string& tag : tags) {
    EXPECT_NE(maint.standard_output.find("Processing " + tag + "..."), std::string::npos) << tag;
  }
}

TEST_F(CrashmailTest, SweptFromItsConfiguration) {
  SweepTheNode(AreaSource::kConfiguration);
}

TEST_F(CrashmailTest, SweptFromCrashexportsList) {
  SweepTheNode(AreaSource::kCrashexport);
}

}  // namespace
