/*
 * Checks how a host directory becomes a DOS path, how paths are shortened for messages, and how
 * whole area lists are converted. The list cases run on a directory tree that SetUp builds, with
 * links that reach one directory by more than one path. Convert sends a source through
 * LineSplitter into AreaListConverter, puts the front lines in their place and hands back the
 * text, the count and the warnings. In the sources and the warnings "@" stands for the tree's
 * root, so the tables need not know where the tree lies.
 */
#include "tools/brimareas/convert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/test_directory.h"
#include "tools/brimareas/lines.h"

namespace fs = std::filesystem;

namespace {

TEST(BrimareasTest, HostDirectoryToDosPath) {
  // D and E have equal roots once the separator at the end is dropped, so they tie and D wins. C
  // is a parent of both and gets what lies outside msgs, such as msgsx, which matches "msgs" only
  // as a prefix of a name and not as a whole component.
  const DriveMap drives = {
      {{'C', "/srv/node"}, {'D', "/srv/node/msgs/"}, {'E', "/srv/node/msgs"}, {'F', "/mnt/f"}}};
  // The root "/" is a parent of every absolute path, so R takes /home/tech, while C's longer root
  // still wins for /srv/node/tech.
  const DriveMap with_root = {{{'C', "/srv/node"}, {'R', "/"}}};
  using enum Unconvertible;
  struct Case {
    std::string host_dir;
    // A pointer lets each row pick one of the two maps above.
    const DriveMap* drives;
    // Empty for every problem but kTooLong, which still gives the path. "F:\" and 41 letters make
    // 44 characters and pass; 42 letters make 45 and do not.
    std::string path;
    // The last row lies under no drive and still expects kUnsafe: a bad character is reported
    // ahead of a missing drive.
    std::optional<Unconvertible> problem;
  } cases[] = {
      {"/srv/node/bin", &drives, "C:\\bin", std::nullopt},
      // The longest root wins; of equal roots, the first letter.
      {"/srv/node/msgs/Tech", &drives, "D:\\Tech", std::nullopt},
      {"/srv/node/msgs", &drives, "D:\\", std::nullopt},
      {"//srv/node//msgs/tech/", &drives, "D:\\tech", std::nullopt},
      {"/srv/node/msgsx/tech", &drives, "C:\\msgsx\\tech", std::nullopt},
      {"/srv/nodes/tech", &drives, "", kNoDrive},
      {"/srv", &drives, "", kNoDrive},
      {"/home/tech", &with_root, "R:\\home\\tech", std::nullopt},
      {"/srv/node/tech", &with_root, "C:\\tech", std::nullopt},
      {"/srv/node/./bin/.", &drives, "C:\\bin", std::nullopt},
      {"/srv/node/../x", &drives, "", kClimbs},
      {"/srv/node/bin/..", &drives, "", kClimbs},
      {"/mnt/f/" + std::string(41, 'a'), &drives, "F:\\" + std::string(41, 'a'), std::nullopt},
      {"/mnt/f/" + std::string(42, 'a'), &drives, "F:\\" + std::string(42, 'a'), kTooLong},
      {"/srv/node/my msgs", &drives, "", kBlank},
      {"/srv/node/a\tb", &drives, "", kBlank},
      {"/srv/node/a,b", &drives, "", kUnsafe},
      {"/srv/node/a\\b", &drives, "", kUnsafe},
      {"/srv/node/a&b", &drives, "", kUnsafe},
      {"/srv/node/100%", &drives, "", kUnsafe},
      {"/srv/node/a\rb", &drives, "", kUnsafe},
      {"/elsewhere/a|b", &drives, "", kUnsafe},
  };
  for (const Case& c : cases) {
    DosArea area = ToDosArea(c.host_dir, *c.drives);
    EXPECT_EQ(area.problem, c.problem) << c.host_dir;
    EXPECT_EQ(area.path, c.path) << c.host_dir;
  }
}

TEST(BrimareasTest, PathsInMessages) {
  EXPECT_EQ(ShownPath("/srv/node/msgs"), "/srv/node/msgs");
  // ESC and DEL each become one "?", while the printable "[2J" after the ESC stays.
  EXPECT_EQ(ShownPath("/srv/\x1b[2J/x\x7f"), "/srv/?[2J/x?");
  std::string long_path = "/" + std::string(60, 'a') + std::string(60, 'b');
  // The path has 1 + 60 + 60 = 121 bytes: its first 48 are the "/" and 47 of the a's, its last 48
  // are all b's.
  EXPECT_EQ(ShownPath(long_path), "/" + std::string(47, 'a') + "..." + std::string(48, 'b'));
  // Exactly 100 bytes is still shown whole.
  EXPECT_EQ(ShownPath(std::string(100, 'x')), std::string(100, 'x'));
}

// A node on the disk: drive C: at its root, and its message areas.
class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "with" exists beside "with space", but there is no "new" beside "new files". A list line
    // naming the blank-holding directory is thus tried both when its first word is a directory and
    // when it is not.
    for (const char* area :
         {"node", "msgs/netmail", "msgs/bad", "msgs/tech", "msgs/chat", "msgs/Mixed",
          "msgs/with space", "msgs/with", "msgs/new files", "elsewhere/victim"}) {
      fs::create_directories(dir_.Path() / area);
    }
    // Through this link drive C reaches the message areas as C:\msgs, which drive D holds
    // directly. The links come after the loop because "node" must exist to hold them.
    fs::create_directory_symlink(dir_.Path() / "msgs", dir_.Path() / "node/msgs");
    // By name this lies under drive C, but its target is under neither drive's root.
    fs::create_directory_symlink(dir_.Path() / "elsewhere/victim", dir_.Path() / "node/out");
    fs::create_directory_symlink(dir_.Path() / "msgs/tech", dir_.Path() / "node/techlink");
  }

  // The converted list of `source`, as a text list, with the front lines in
  // their place, and the warnings, the node's path shown as "@".
  struct Result {
    std::string text;
    std::int64_t areas;
    std::vector<std::string> warnings;
  };
  Result Convert(std::string_view source, const FrontAreas& front = {},
                 std::vector<std::string> skip = {}) const {
    Result result;
    std::string root = dir_.Path().string();
    auto shown = [&](std::string text) {
      for (std::size_t at; (at = text.find(root)) != std::string::npos;) {
        text.replace(at, root.size(), "@");
      }
      return text;
    };
    AreaListConverter converter(
        {{{'C', root + "/node"}, {'D', root + "/msgs"}}}, front, std::move(skip),
        [&](std::string_view bytes) { result.text += bytes; },
        [&](const std::string& message) { result.warnings.push_back(shown(message)); });
    // The flag for a line cut at the limit is ignored, as the sources here are far shorter than
    // that.
    LineSplitter lines([&](std::int64_t number, std::string_view text, bool) {
      converter.TextLine(number, text);
    });
    std::string text(source);
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
      text.replace(at, 1, root);
    }
    // The order matters: lines.Finish hands over a last line without a line end, which must reach
    // the converter before its own Finish closes the list.
    lines.Feed(text);
    lines.Finish();
    ConvertedList list = converter.Finish();
    // The converter does not write the front lines itself but says where they go. After "Origin"
    // and CR LF, for example, front_at is 8, and the netmail and bad lines are inserted there,
    // ahead of the first area.
    result.text.insert(list.front_at, list.front);
    result.areas = list.areas;
    return result;
  }

  // FrontAreas are passed on as they are, without the "@" replacement that the source gets, so
  // they need the full path.
  std::string Dir(std::string_view relative) const { return (dir_.Path() / relative).string(); }

  TestDirectory dir_{"areas"};
};

TEST_F(ConverterTest, ConvertsAreaLines) {
  // The end of this message differs from row to row, as it names just the options that were not
  // given.
  const std::string slot = ", which the sweep never cleans: name the netmail and bad areas with ";
  const std::string more_than_an_area =
      "the rest of its line holds \":\\\", a double quote or a control character, which the "
      "sweep would read as more than this area; left out";
  const std::string not_an_area =
      "holds \":\\\", a double quote or a control character but names no host directory, which "
      "the sweep could read as an area or the list's end; left out";
  // Each row is a whole conversion. Repeats are told by the directory on the disk, so tech is
  // written once although /node/msgs/tech, /node/techlink and /msgs/TECH all lead to it.
  // Directories that are not there have no identity to compare, so "new" may appear twice.
  struct Case {
    std::string name;
    std::string source;
    // The netmail directory comes first, then the bad one. Where a source line names the same
    // directory, its tag and the rest move to the front; otherwise the tag is NETMAIL or BAD.
    FrontAreas front;
    std::vector<std::string> skip;
    std::string text;
    // Leaves out the front lines: the second row writes four area lines and expects 2.
    std::int64_t areas;
    std::vector<std::string> warnings;
  } cases[] = {
      {"what crashexport writes, and no options",
       "; Generated by CrashExport\n\nDefault origin ! Sysop\n@/msgs/bad BAD \n"
       "@/msgs/tech TECH 2:250/1\n@/msgs/chat CHAT 2:250/1 2:250/2\n",
       {},
       {},
       "; Generated by CrashExport\r\n\r\nDefault origin ! Sysop\r\nD:\\bad BAD \r\n"
       "D:\\tech TECH 2:250/1\r\nD:\\chat CHAT 2:250/1 2:250/2\r\n",
       3,
       {"line 4: @/msgs/bad (D:\\bad) lands in slot 1" + slot + "--netmail DIR and --bad DIR" +
            " to put them first",
        "line 5: @/msgs/tech (D:\\tech) lands in slot 2" + slot + "--netmail DIR and --bad DIR" +
            " to put them first"}},
      {"the bad area spelt in another case is moved, the netmail area made",
       "Origin\n@/msgs/tech TECH\n@/msgs/bad BAD 2:250/1\n@/msgs/chat CHAT\n",
       {Dir("msgs/NetMail"), Dir("MSGS/BAD/")},
       {},
       "Origin\r\nD:\\netmail NETMAIL\r\nD:\\bad BAD 2:250/1\r\nD:\\tech TECH\r\nD:\\chat "
       "CHAT\r\n",
       2,
       {}},
      {"the netmail area moved, never duplicated, and listed twice kept once",
       "@/msgs/tech TECH\n@/msgs/netmail NET\n@/msgs//netmail/ AGAIN\n@/msgs/tech TECH2\n",
       {Dir("msgs/netmail"), std::nullopt},
       {},
       "D:\\netmail NET\r\nD:\\tech TECH\r\n",
       1,
       {"line 3: @/msgs//netmail/: the netmail area again, which line 2 gave already; left out",
        "line 4: @/msgs/tech: the same directory as an area before it; left out",
        "line 1: @/msgs/tech (D:\\tech) lands in slot 2" + slot + "--bad DIR to put them first"}},
      {"one directory by two drives, by a link and in another case",
       "@/node/msgs/tech A\n@/msgs/tech B\n@/node/techlink C\n@/msgs/TECH D\n@/msgs/chat E\n",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {},
       "D:\\netmail NETMAIL\r\nD:\\bad BAD\r\nC:\\msgs\\tech A\r\nD:\\chat E\r\n",
       2,
       {"line 2: @/msgs/tech: the same directory as an area before it; left out",
        "line 3: @/node/techlink: the same directory as an area before it; left out",
        "line 4: @/msgs/TECH: the same directory as an area before it; left out"}},
      {"directories not there are cleaned by no sweep, nor taken as repeats",
       "@/msgs/new A\n@/msgs/NEW B\n@/msgs/new C\n",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {},
       "D:\\netmail NETMAIL\r\nD:\\bad BAD\r\nD:\\new A\r\nD:\\NEW B\r\nD:\\new C\r\n",
       3,
       {}},
      {"a netmail area not there yet found by its name, letter case aside",
       "@/msgs/tech TECH\n@/msgs/NewNet NET\n",
       {Dir("msgs/newnet"), Dir("msgs/bad")},
       {},
       "D:\\newnet NET\r\nD:\\bad BAD\r\nD:\\tech TECH\r\n",
       1,
       {}},
      {"a directory with a blank, tab-separated fields, CR and LF line ends",
       "@/msgs/with space WS\r@/msgs/tech\tTECH\t2:250/1\r\n@/msgs/with W\n@/msgs/chat",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {},
       "D:\\netmail NETMAIL\r\nD:\\bad BAD\r\nD:\\tech TECH\t2:250/1\r\nD:\\with W\r\n"
       "D:\\chat \r\n",
       3,
       {"line 1: @/msgs/with space: its name holds a blank, which would end the area's path in "
        "AREAS.BBS; left out"}},
      {"a directory with a blank when the first word is no directory",
       "@/msgs/new files NF\n@/msgs/tech TECH\n",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {},
       "D:\\netmail NETMAIL\r\nD:\\bad BAD\r\nD:\\tech TECH\r\n",
       1,
       {"line 1: @/msgs/new files: its name holds a blank, which would end the area's path in "
        "AREAS.BBS; left out"}},
      {"what the sweep could read as another area is left out",
       "\\srv\\victim\\v X:\\\n  C:\\OLD OLD\nOrigin\x1a\n@/msgs/tech TECH,C:\\x y\n"
       "@/node/out OUT\n@/msgs/chat CHAT\n\"open quote\n",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {},
       "D:\\netmail NETMAIL\r\nD:\\bad BAD\r\nD:\\chat CHAT\r\n",
       1,
       {"line 1: " + not_an_area, "line 2: " + not_an_area, "line 3: " + not_an_area,
        "line 4: @/msgs/tech: " + more_than_an_area,
        "line 5: @/node/out: a link on the way leads out of every DOS drive; left out",
        "line 7: " + not_an_area}},
      {"areas skipped by tag, letter case aside",
       "@/msgs/tech TECH\n@/msgs/chat Chat x\n@/msgs/Mixed MIXED\n",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {"chat", "tech", "nosuch"},
       "D:\\netmail NETMAIL\r\nD:\\bad BAD\r\nD:\\Mixed MIXED\r\n",
       1,
       {"--skip nosuch: no area has this tag"}},
      {"a netmail area no drive holds",
       "@/msgs/tech TECH\n",
       {"/nowhere/netmail", Dir("msgs/bad")},
       {},
       "D:\\bad BAD\r\nD:\\tech TECH\r\n",
       1,
       {"area given by an option: /nowhere/netmail: no DOS drive maps this directory (set "
        "DOS_DRIVE_X to it or a parent); left out",
        "line 1: @/msgs/tech (D:\\tech) lands in slot 2, which the sweep never cleans: the "
        "netmail or bad area given was left out"}},
      {"no areas but those of the options",
       "; nothing yet\n",
       {Dir("msgs/netmail"), Dir("msgs/bad")},
       {},
       "; nothing yet\r\nD:\\netmail NETMAIL\r\nD:\\bad BAD\r\n",
       0,
       {}},
  };
  for (const Case& c : cases) {
    Result result = Convert(c.source, c.front, c.skip);
    // The checks do not stop the loop, and the row's name tells which conversion failed.
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(result.areas, c.areas) << c.name;
    EXPECT_EQ(result.warnings, c.warnings) << c.name;
  }
}

}  // namespace
