// Whole-program tests of the Windows build under Wine: brimsweep.exe started
// in this program's console, on a node at drive N:, with Wine's own cmd.exe
// as COMSPEC. e2e/in_wine_console.sh gives the console and the drive.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/clean_pass.h"
#include "run/driver.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr WORD kRunColours = 0x1F;
constexpr WORD kLightGrey = 0x07;

// The console's window as brimsweep left it: 25 rows of 80 cells from the
// window's top-left corner, and the cursor.
struct Screen {
  std::vector<std::wstring> rows;
  std::vector<std::vector<WORD>> attributes;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = false;

  std::string Row(int row) const {
    std::string text;
    for (wchar_t c : rows[static_cast<std::size_t>(row - 1)]) {
      text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
  }
  WORD Attribute(int row, int column) const {
    return attributes[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
};

std::string Line(const std::string& text) {
  return text + std::string(kColumns - text.size(), ' ');
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under `top`, by its path there, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), top).string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

// The brimsweep.exe under test: this build's, or the one that
// BRIMSWEEP_UNDER_TEST names (the 32-bit build's, through the same tests).
std::string BrimsweepUnderTest() {
  const char* other = std::getenv("BRIMSWEEP_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : BRIMSWEEP_PATH;
}

class WindowsSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_ = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console_, INVALID_HANDLE_VALUE) << "no console: run through e2e/in_wine_console.sh";
    ASSERT_TRUE(fs::is_directory(node_)) << "no drive N:: run through e2e/in_wine_console.sh";
    // An empty drive's root lists nothing at all, not even an error.
    std::error_code empty;
    for (const auto& entry : fs::directory_iterator(node_, empty)) {
      fs::remove_all(entry.path());
    }
    fs::copy(SAMPLE_NODE_PATH, node_, fs::copy_options::recursive);
    fs::copy_file(PURGE_PATH, node_ / "bin" / "purge.exe");
    // The sample node on drive N:, cleaned by the Windows purge tool.
    WriteBytes(node_ / "bswp.cfg",
               "N:\r\nREM\r\necho Sweeping the message areas\r\n\"N:\\BIN\\PURGE.EXE /K,5\"\r\n");
    std::string areas = ReadBytes(node_ / "areas.bbs");
    for (std::size_t at = 0; (at = areas.find("C:\\", at)) != std::string::npos;) {
      areas[at] = 'N';
    }
    WriteBytes(node_ / "areas.bbs", areas);
  }

  void TearDown() override {
    if (console_ != INVALID_HANDLE_VALUE) {
      CloseHandle(console_);
    }
  }

  // Runs brimsweep.exe in N:\ with this environment and `extra` entries,
  // after blanking the window; gives up after a minute.
  Screen RunBrimsweep(const std::vector<std::string>& extra = {}) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    DWORD done = 0;
    for (SHORT row = 0; row < kRows; ++row) {
      COORD at{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row)};
      FillConsoleOutputCharacterW(console_, L' ', kColumns, at, &done);
      FillConsoleOutputAttribute(console_, kLightGrey, kColumns, at, &done);
    }
    SetConsoleCursorPosition(console_, COORD{info.srWindow.Left, info.srWindow.Top});

    std::string block;
    char* own = GetEnvironmentStringsA();
    for (const char* entry = own; *entry != '\0'; entry += std::strlen(entry) + 1) {
      // An entry of `extra` takes the place of the one of the same name,
      // whatever its case ("ComSpec").
      std::string name = Upper(std::string(entry).substr(0, std::string(entry).find('=', 1) + 1));
      if (std::none_of(extra.begin(), extra.end(),
                       [&](const std::string& e) { return Upper(e).starts_with(name); })) {
        block.append(entry).push_back('\0');
      }
    }
    FreeEnvironmentStringsA(own);
    block.append("BRIM_CALLS=N:\\CALLS.LOG").push_back('\0');
    for (const std::string& entry : extra) {
      block.append(entry).push_back('\0');
    }
    block.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::string command_line = "brimsweep.exe";
    EXPECT_NE(CreateProcessA(BrimsweepUnderTest().c_str(), command_line.data(), nullptr, nullptr,
                             TRUE, 0, block.data(), "N:\\", &startup, &child),
              0);
    DWORD waited = WaitForSingleObject(child.hProcess, 60000);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the sweep did not end";
    if (waited != WAIT_OBJECT_0) {
      TerminateProcess(child.hProcess, 1);
    }
    DWORD exit_code = 99;
    GetExitCodeProcess(child.hProcess, &exit_code);
    EXPECT_EQ(exit_code, 0U);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return ReadScreen();
  }

  Screen ReadScreen() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    std::vector<CHAR_INFO> cells(std::size_t{kRows} * kColumns);
    SMALL_RECT area{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + kColumns - 1),
                    static_cast<SHORT>(info.srWindow.Top + kRows - 1)};
    ReadConsoleOutputW(console_, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &area);
    Screen screen;
    for (std::size_t row = 0; row < kRows; ++row) {
      std::wstring text;
      std::vector<WORD> attributes;
      for (std::size_t column = 0; column < kColumns; ++column) {
        const CHAR_INFO& cell = cells[row * kColumns + column];
        text += cell.Char.UnicodeChar;
        attributes.push_back(cell.Attributes);
      }
      screen.rows.push_back(text);
      screen.attributes.push_back(attributes);
    }
    screen.cursor_row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
    screen.cursor_column = info.dwCursorPosition.X - info.srWindow.Left + 1;
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(console_, &cursor);
    screen.cursor_visible = cursor.bVisible != 0;
    return screen;
  }

  static void ExpectHeader(const Screen& screen) {
    std::string attribution(kAttribution);
    std::string title(kTitle);
    EXPECT_EQ(screen.Row(1), Line(title + std::string(39 - title.size(), ' ') + attribution));
    EXPECT_EQ(screen.Row(2), Line(""));
  }

  const fs::path node_ = "N:\\";
  HANDLE console_ = INVALID_HANDLE_VALUE;
  const std::vector<std::string> cleaned_ = {"tech",    "chat",     "sysop", "hamradio",
                                             "program", "hardware", "books", "local"};
  const std::vector<std::string> untouched_ = {"netmail", "bad",   "announce",
                                               "games",   "trade", "weather"};
};

TEST_F(WindowsSweepTest, SweepsTheSampleNodeThroughCmd) {
  std::string dat = ReadBytes(node_ / "bswp.dat");
  std::map<std::string, std::map<std::string, std::string>> before;
  for (const std::string& area : untouched_) {
    before[area] = Snapshot(node_ / "msgs" / area);
  }
  for (const std::string& area : cleaned_) {
    ASSERT_NE(ReadBytes(node_ / "msgs" / area / "lastread"), dat) << area;
  }

  Screen screen = RunBrimsweep();
  ExpectHeader(screen);
  int row = 3;
  for (const std::string& area : cleaned_) {
    EXPECT_EQ(screen.Row(row++),
              Line(std::string(kMessageLineLeadIn) + "N:\\MSGS\\" + Upper(area)));
  }
  EXPECT_EQ(screen.Row(row++), Line(""));
  EXPECT_EQ(screen.Row(row++), Line(std::string(kClosingLine)));
  EXPECT_EQ(screen.cursor_row, row);
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_TRUE(screen.cursor_visible);
  for (; row <= kRows; ++row) {
    EXPECT_EQ(screen.Row(row), Line("")) << row;
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(screen.Attribute(r, column), kRunColours) << r << "," << column;
    }
  }

  std::string expected_calls;
  for (const std::string& area : cleaned_) {
    expected_calls += "/K,5 N:\\MSGS\\" + Upper(area) + "\r\n";
    EXPECT_EQ(ReadBytes(node_ / "msgs" / area / "lastread"), dat) << area;
    // The purge tool kept 1.msg and at most five more.
    std::map<std::string, std::string> left = Snapshot(node_ / "msgs" / area);
    EXPECT_TRUE(left.contains("1.msg")) << area;
    EXPECT_LE(left.size(), 7U) << area;
  }
  EXPECT_EQ(ReadBytes(node_ / "calls.log"), expected_calls);
  for (const std::string& area : untouched_) {
    EXPECT_EQ(Snapshot(node_ / "msgs" / area), before[area]) << area;
  }
}

// The operator's COPYCMD asks COPY to confirm every overwrite; the question
// would wait unseen behind ">nul" at the first Lastread.
TEST_F(WindowsSweepTest, CompletesWhenTheOperatorsCopyCmdAsksBeforeOverwriting) {
  Screen screen = RunBrimsweep({"COPYCMD=/-Y"});
  EXPECT_EQ(screen.Row(12), Line(std::string(kClosingLine)));
  std::string dat = ReadBytes(node_ / "bswp.dat");
  for (const std::string& area : cleaned_) {
    EXPECT_EQ(ReadBytes(node_ / "msgs" / area / "lastread"), dat) << area;
  }
}

TEST_F(WindowsSweepTest, AMissingInterpreterEndsTheRunWithItsReport) {
  std::string lastread = ReadBytes(node_ / "msgs" / "tech" / "lastread");
  Screen screen = RunBrimsweep({"COMSPEC=N:\\BIN\\NONE.EXE"});
  ExpectHeader(screen);
  std::string report = "Error 53  at pgm-ctr: 300 ";
  EXPECT_EQ(screen.Row(3), Line(""));
  EXPECT_EQ(screen.Row(4), Line(report));
  for (int column = 1; column <= kColumns; ++column) {
    bool in_report = column <= static_cast<int>(report.size());
    EXPECT_EQ(screen.Attribute(4, column), in_report ? kLightGrey : kRunColours) << column;
  }
  EXPECT_EQ(screen.cursor_row, 4);
  EXPECT_EQ(screen.cursor_column, static_cast<int>(report.size()) + 1);
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_EQ(ReadBytes(node_ / "msgs" / "tech" / "lastread"), lastread);
  EXPECT_FALSE(fs::exists(node_ / "calls.log"));
}

// AREAS.BBS holds code page 437 bytes: the area is found, cleaned and reset
// under the same name, and its line shows the code page's glyphs.
TEST_F(WindowsSweepTest, AnAreaNamedInCodePage437IsSweptAndShownByItsGlyphs) {
  // "CAFÉ" and "½" in code page 437; the directory bears the same
  // characters in the OEM code page the file functions are given.
  const std::string oem_name = "CAF\x90\xAB";
  wchar_t wide[16] = {};
  ASSERT_GT(MultiByteToWideChar(CP_OEMCP, 0, oem_name.c_str(), -1, wide, 16), 0);
  fs::path area = node_ / "msgs" / wide;
  fs::create_directories(area);
  for (const char* message : {"1.msg", "2.msg"}) {
    WriteBytes(area / message, "message");
  }
  WriteBytes(area / "lastread", "old");
  WriteBytes(node_ / "areas.bbs",
             "N:\\MSGS\\NETMAIL X\r\nN:\\MSGS\\BAD X\r\nN:\\MSGS\\" + oem_name + " TAG\r\n");

  Screen screen = RunBrimsweep();
  std::string lead_in(kMessageLineLeadIn);
  std::wstring expected(lead_in.begin(), lead_in.end());
  expected += L"N:\\MSGS\\CAF\u00C9\u00BD";
  expected.resize(kColumns, L' ');
  EXPECT_TRUE(screen.rows[2] == expected) << screen.Row(3);
  EXPECT_EQ(screen.Row(5), Line(std::string(kClosingLine)));
  EXPECT_EQ(ReadBytes(area / "lastread"), ReadBytes(node_ / "bswp.dat"));
  // The purge tool has its arguments in the ANSI code page: the same
  // characters in other bytes.
  char ansi_name[16] = {};
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi_name, 16, nullptr, nullptr), 0);
  EXPECT_EQ(ReadBytes(node_ / "calls.log"), "/K,5 N:\\MSGS\\" + std::string(ansi_name) + "\r\n");
}

// The zip's example cleaning command, as the zip's BSWP.CFG runs it: cmd.exe
// splits "/K,30" into %1 and %2, the area comes as %3.
TEST_F(WindowsSweepTest, TheExamplePurgeBatShowsHowItsArgumentsArrive) {
  fs::copy_file(PURGE_BAT_PATH, node_ / "bin" / "purge.bat");
  WriteBytes(node_ / "bswp.cfg", "N:\r\nREM\r\nREM\r\n\"N:\\BIN\\PURGE.BAT /K,30\"\r\n");
  WriteBytes(node_ / "areas.bbs", "N:\\MSGS\\NETMAIL X\r\nN:\\MSGS\\BAD X\r\nN:\\MSGS\\TECH X\r\n");
  Screen screen = RunBrimsweep();
  EXPECT_EQ(screen.Row(5), Line(std::string(kClosingLine)));
  std::string log = ReadBytes(node_ / "bin" / "purge.log");
  EXPECT_TRUE(log.ends_with(" not cleaned: N:\\MSGS\\TECH (%1=/K %2=30)\r\n")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(ReadBytes(node_ / "msgs" / "tech" / "lastread"), ReadBytes(node_ / "bswp.dat"));
}

// Two areas to clean, TECH and CHAT, each with 1.msg, 2.msg and a Lastread,
// after the two that are never cleaned; a file that another program holds
// open, and the node's files as others may write them.
struct NodeCase {
  const char* name;
  /// Changes the node before the run.
  std::function<void(const fs::path& node)> setup = [](const fs::path&) {};
  /// A file (from N:\) held open while the sweep runs, for reading, with
  /// this sharing.
  const char* held = nullptr;
  DWORD sharing = 0;
  /// The fatal report, or "" for a sweep that ends with the closing line.
  std::string report{};
  /// The areas cleaned, and those whose Lastread holds the template after.
  std::vector<std::string> cleaned = {"TECH", "CHAT"};
  std::vector<std::string> reset = {"TECH", "CHAT"};
  /// Why each area that is not cleaned is skipped, as the sweep's log says.
  std::map<std::string, std::string> skipped{};
  /// The template directory, from N:\, and the reset's source.
  std::string templates{};
  std::string source = "N:\\BSWP.DAT";
};

void PrintTo(const NodeCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const char* const kAreas =
    "N:\\MSGS\\NETMAIL X\r\nN:\\MSGS\\BAD X\r\nN:\\AREAS\\TECH X\r\nN:\\AREAS\\CHAT X\r\n";
const char* const kConfigTail = "\r\nREM\r\nREM\r\n\"N:\\BIN\\PURGE.EXE /K,5\"\r\n";

// `text` as Notepad saves it as "Unicode": a mark, then two bytes a character.
std::string Utf16(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// The template directory N:\My Node, written on line 1 as `line1`.
std::function<void(const fs::path&)> TemplateWithABlank(const std::string& line1) {
  return [line1](const fs::path& node) {
    fs::create_directories(node / "my node");
    WriteBytes(node / "my node" / "bswp.dat", "spaced");
    WriteBytes(node / "bswp.cfg", line1 + kConfigTail);
  };
}

// `text` as a field of the sweep's log shows it: these texts hold no other
// character that the log escapes.
std::string Logged(const std::string& text) {
  std::string logged;
  for (char c : text) {
    logged += c == '\\' ? "\\\\" : std::string(1, c);
  }
  return logged;
}

// The lines of the sweep's log at `path` after its start line, each without
// its time and, for a command's line and the end, without the time taken.
std::vector<std::string> LogAfterStart(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream log(ReadBytes(path));
  std::string line;
  std::getline(log, line);
  EXPECT_TRUE(line.find("\tbrimsweep\tstart\t") != std::string::npos) << line;
  while (std::getline(log, line)) {
    line = line.substr(line.find('\t') + 1);
    if (line.starts_with("brimsweep\trun\t") || line.starts_with("brimsweep\tend\t")) {
      line = line.substr(0, line.rfind('\t'));
    }
    lines.push_back(line);
  }
  return lines;
}

class WindowsNodeTest : public WindowsSweepTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(WindowsNodeTest, SweepsWhatItMayAndLeavesTheRest) {
  const NodeCase& c = GetParam();
  for (const char* area : {"tech", "chat"}) {
    fs::create_directories(node_ / "areas" / area);
    WriteBytes(node_ / "areas" / area / "1.msg", "high-water mark");
    WriteBytes(node_ / "areas" / area / "2.msg", "message");
    WriteBytes(node_ / "areas" / area / "lastread", "old");
  }
  WriteBytes(node_ / "bswp.cfg", "N:" + std::string(kConfigTail));
  WriteBytes(node_ / "areas.bbs", kAreas);
  c.setup(node_);
  std::string dat = ReadBytes(node_ / c.templates / "bswp.dat");
  ASSERT_FALSE(dat.empty());

  HANDLE holder = INVALID_HANDLE_VALUE;
  if (c.held != nullptr) {
    holder = CreateFileA((std::string("N:\\") + c.held).c_str(), GENERIC_READ, c.sharing, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.held;
  }
  Screen screen = RunBrimsweep({"BRIMSWEEP_LOG=N:\\SWEEP.LOG"});
  if (holder != INVALID_HANDLE_VALUE) {
    CloseHandle(holder);
  }

  bool ended = false;
  for (int row = 3; row <= kRows; ++row) {
    ended =
        ended || screen.Row(row) == Line(c.report.empty() ? std::string(kClosingLine) : c.report);
  }
  EXPECT_TRUE(ended) << "no " << (c.report.empty() ? "closing line" : c.report);
  std::string calls;
  for (const std::string& area : c.cleaned) {
    calls += "/K,5 N:\\AREAS\\" + area + "\r\n";
  }
  EXPECT_EQ(ReadBytes(node_ / "calls.log"), calls);
  for (const auto& entry : fs::directory_iterator(node_ / "areas")) {
    std::string area = Upper(entry.path().filename().string());
    bool reset = std::find(c.reset.begin(), c.reset.end(), area) != c.reset.end();
    EXPECT_EQ(ReadBytes(entry.path() / "lastread"), reset ? dat : "old") << area;
  }

  // The sweep's log: the preparatory commands unless BSWP.CFG could not be
  // read, then each area in turn or the fatal report, and the end.
  std::vector<std::string> expected;
  if (!c.report.ends_with(" 200 ")) {
    expected = {"brimsweep\trun\tREM >nul\texit 0", "brimsweep\trun\tREM\texit 0"};
  }
  if (c.report.empty()) {
    std::vector<std::string> order = {"TECH", "CHAT"};
    for (const auto& [area, why] : c.skipped) {
      if (area != "TECH" && area != "CHAT") {
        order.push_back(area);
      }
    }
    for (const std::string& area : order) {
      std::string path = "N:\\AREAS\\" + area;
      if (c.skipped.contains(area)) {
        expected.push_back("brimsweep\tskip\t" + Logged(path) + "\t" + c.skipped.at(area));
        continue;
      }
      expected.push_back("brimsweep\trun\t" + Logged("N:\\BIN\\PURGE.EXE /K,5 " + path + " >nul") +
                         "\texit 0");
      if (std::find(c.reset.begin(), c.reset.end(), area) != c.reset.end()) {
        expected.push_back("brimsweep\trun\t" +
                           Logged("Copy " + c.source + " " + path + "\\Lastread >nul") +
                           "\texit 0");
      } else {
        expected.push_back("brimsweep\tskip\t" + Logged(path + "\\Lastread") +
                           "\ta link to another file: not reset");
      }
    }
  } else {
    expected.push_back("brimsweep\tfatal\t" + c.report);
  }
  expected.push_back("brimsweep\tend\tcleaned " + std::to_string(c.cleaned.size()) + "\tskipped " +
                     std::to_string(c.skipped.size()) + "\tpast the table 0");
  EXPECT_EQ(LogAfterStart(node_ / "sweep.log"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsNodeTest,
    ::testing::Values(
        NodeCase{.name = "Held2Msg", .held = "AREAS\\TECH\\2.msg", .sharing = kShareAll},
        NodeCase{.name = "HeldAreaList",
                 .held = "AREAS.BBS",
                 .sharing = FILE_SHARE_READ | FILE_SHARE_WRITE},
        NodeCase{.name = "HeldConfig", .held = "BSWP.CFG", .sharing = FILE_SHARE_READ},
        NodeCase{.name = "HeldLastread", .held = "AREAS\\TECH\\lastread", .sharing = kShareAll},
        // A program that lets no one read: a sharing violation.
        NodeCase{.name = "ConfigHeldAlone",
                 .held = "BSWP.CFG",
                 .report = "Error 51  at pgm-ctr: 200 ",
                 .cleaned = {},
                 .reset = {}},
        NodeCase{.name = "2MsgHeldAlone",
                 .held = "AREAS\\TECH\\2.msg",
                 .cleaned = {"CHAT"},
                 .reset = {"CHAT"},
                 .skipped = {{"TECH", "2.msg cannot be read (error 51)"}}},
        NodeCase{.name = "MarkedFiles",
                 .setup =
                     [](const fs::path& node) {
                       WriteBytes(node / "bswp.cfg", "\xEF\xBB\xBFN:" + std::string(kConfigTail));
                       WriteBytes(node / "areas.bbs", "\xEF\xBB\xBF" + std::string(kAreas));
                     }},
        NodeCase{.name = "Utf16Config",
                 .setup =
                     [](const fs::path& node) {
                       WriteBytes(node / "bswp.cfg", Utf16("N:" + std::string(kConfigTail)));
                     },
                 .report = "Error 54  at pgm-ctr: 200 ",
                 .cleaned = {},
                 .reset = {}},
        NodeCase{
            .name = "Utf16AreaList",
            .setup = [](const fs::path& node) { WriteBytes(node / "areas.bbs", Utf16(kAreas)); },
            .report = "Error 54  at pgm-ctr: 400 ",
            .cleaned = {},
            .reset = {}},
        NodeCase{.name = "TemplateDirectoryWithABlank",
                 .setup = TemplateWithABlank("N:\\My Node"),
                 .templates = "my node",
                 .source = "\"N:\\My Node\\BSWP.DAT\""},
        NodeCase{.name = "QuotedTemplateDirectoryWithABlank",
                 .setup = TemplateWithABlank("\"N:\\My Node\""),
                 .templates = "my node",
                 .source = "\"N:\\My Node\\BSWP.DAT\""},
        // + makes COPY join files; cmd.exe splits arguments at a comma,
        // which only a quoted line can hold.
        NodeCase{.name = "AreasThatWouldChangeTheCommands",
                 .setup =
                     [](const fs::path& node) {
                       for (const char* area : {"a+b", "a,b"}) {
                         fs::create_directories(node / "areas" / area);
                         WriteBytes(node / "areas" / area / "2.msg", "message");
                         WriteBytes(node / "areas" / area / "lastread", "old");
                       }
                       WriteBytes(node / "areas.bbs", std::string(kAreas) +
                                                          "N:\\AREAS\\A+B X\r\n"
                                                          "\"N:\\AREAS\\A,B X\"\r\n");
                     },
                 .skipped = {{"A+B", "unsafe path"}, {"A,B", "unsafe path"}}},
        // COPY would write through the link into the file outside the node.
        NodeCase{.name = "HardLinkedLastread",
                 .setup =
                     [](const fs::path& node) {
                       WriteBytes(node / "outside", "old");
                       fs::remove(node / "areas" / "tech" / "lastread");
                       ASSERT_NE(
                           CreateHardLinkA("N:\\AREAS\\TECH\\LASTREAD", "N:\\OUTSIDE", nullptr), 0);
                     },
                 .reset = {"CHAT"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
