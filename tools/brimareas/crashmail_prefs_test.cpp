/*
 * Checks the reading of configuration lines in three steps that build on each other. The first
 * table covers splitting into words, the second the area that a single line gives and how it is
 * classed. The last test reads nine areas and checks the list they make, first with no areas given
 * and then with both.
 */
#include "tools/brimareas/crashmail_prefs.h"

#include <gtest/gtest.h>

namespace {

TEST(CrashmailPrefsTest, Words) {
  // In the third row each single backslash takes the next character and vanishes, so
  // "C:\MSGS\TECH" gives C:MSGSTECH, while a doubled one leaves one behind. An empty pair of
  // quotes still counts as a word, which keeps the later words in position.
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"AREA \"TECH\" 2:250/10 MSG \"/srv/n/tech\"",
       {"AREA", "TECH", "2:250/10", "MSG", "/srv/n/tech"}},
      {"\tarea  \"with space\"\t1:1/1", {"area", "with space", "1:1/1"}},
      {"X \"C:\\MSGS\\TECH\" \"a\\\\b\" \"q\\\"\"", {"X", "C:MSGSTECH", "a\\b", "q\""}},
      {"X \"\" y", {"X", "", "y"}},
      // As crashexport reads them.
      {"X /a\"b c\"d", {"X", "/a\"b", "c\"d"}},
      {"X /unq\\x A9\\ b", {"X", "/unqx", "A9 b"}},
      {"X \"A7\"x \"/open", {"X", "A7", "x", "/open"}},
      {"; AREA \"TECH\"", {}},
      {";AREA", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrefsWords(c.line), c.words) << c.line;
  }
}

TEST(CrashmailPrefsTest, Areas) {
  using Kind = PrefsArea::Kind;
  // The LOCALAREA tagged BAD is not the bad area, as only an AREA can be. PASS has three words and
  // so no base or path; the last row has two, one too few for an area.
  struct Case {
    std::string line;
    std::optional<Kind> kind;
    std::string tag, base, path;
    bool msg, bad;
  } cases[] = {
      {"NETMAIL \"NETMAIL\" 2:250/10 MSG \"/n/net\"", Kind::kNetmail, "NETMAIL", "MSG", "/n/net",
       true, false},
      {"area \"bad\" 2:250/10 msg /n/bad ; the bad one", Kind::kEcho, "bad", "msg", "/n/bad", true,
       true},
      {"LocalArea \"BAD\" 2:250/10 MSG \"/n/local\"", Kind::kLocal, "BAD", "MSG", "/n/local", true,
       false},
      {"AREA \"J\" 2:250/10 JAM \"/n/jam\"", Kind::kEcho, "J", "JAM", "/n/jam", false, false},
      {"AREA \"PASS\" 2:250/10", Kind::kEcho, "PASS", "", "", false, false},
      {"AREA \"M\" 2:250/10 MSG \"\"", Kind::kEcho, "M", "MSG", "", false, false},
      {"AREAS \"X\" 2:250/10 MSG \"/n/x\"", std::nullopt, "", "", "", false, false},
      {"EXPORT %2:250/1", std::nullopt, "", "", "", false, false},
      {"AREA \"X\"", std::nullopt, "", "", "", false, false},
  };
  for (const Case& c : cases) {
    std::optional<PrefsArea> area = ReadPrefsArea(7, c.line);
    // Stops the test on a mismatch, so that below this line c.kind is set whenever the area is.
    ASSERT_EQ(area.has_value(), c.kind.has_value()) << c.line;
    if (!area) {
      continue;
    }
    EXPECT_EQ(area->line, 7);
    EXPECT_EQ(area->kind, *c.kind) << c.line;
    EXPECT_EQ(area->tag, c.tag) << c.line;
    EXPECT_EQ(area->base, c.base) << c.line;
    EXPECT_EQ(area->path, c.path) << c.line;
    EXPECT_EQ(IsMsgArea(*area), c.msg) << c.line;
    EXPECT_EQ(IsBadArea(*area), c.bad) << c.line;
  }
}

TEST(CrashmailPrefsTest, TheList) {
  std::vector<PrefsArea> areas;
  for (std::string_view line : {
           "AREA \"TECH\" 1:1/1 MSG \"/n/tech\"",
           "area \"Bad\" 1:1/1 MSG \"/n/bad\"",
           "NETMAIL \"NET\" 1:1/1 MSG \"/n/net\"",
           "AREA \"J\" 1:1/1 JAM \"/n/jam/j\"",
           "NETMAIL \"NET2\" 1:1/1 MSG \"/n/net2\"",
           "AREA \"BAD\" 1:1/1 MSG \"/n/bad2\"",
           "LOCALAREA \"LOC\" 1:1/1 MSG \"/n/loc\"",
           "NETMAIL \"NETJ\" 1:1/1 JAM \"/n/netj\"",
           "AREA \"PASS\" 1:1/1",
       }) {
    // The size is taken before the push, so the lines are numbered 1 to 9, as the notes expect.
    // Each line must read as an area, since the result is used unchecked.
    areas.push_back(*ReadPrefsArea(std::ssize(areas) + 1, line));
  }
  auto listed_tags = [](const PrefsList& list) {
    std::vector<std::string> tags;
    for (const PrefsArea& area : list.listed) {
      tags.push_back(area.tag);
    }
    return tags;
  };

  PrefsList list = ListPrefsAreas(areas, {});
  EXPECT_EQ(list.front.netmail, "/n/net");
  EXPECT_EQ(list.front.bad, "/n/bad");
  // The second BAD area is listed too, though front.bad holds the first.
  EXPECT_EQ(listed_tags(list), (std::vector<std::string>{"TECH", "Bad", "NET", "BAD", "LOC"}));
  EXPECT_EQ(list.notes,
            (std::vector<std::string>{
                "line 4: J is a JAM area, passed over: the sweep cleans *.msg areas only",
                "line 5: NET2 is a netmail area besides the first one, passed over",
                "line 8: NETJ is a JAM area, passed over: the sweep cleans *.msg areas only"}));

  // The options' areas take the place of the configuration's.
  list = ListPrefsAreas(areas, {"/n/mine", "/n/mybad"});
  EXPECT_EQ(list.front.netmail, "/n/mine");
  EXPECT_EQ(list.front.bad, "/n/mybad");
  EXPECT_EQ(listed_tags(list), (std::vector<std::string>{"TECH", "Bad", "BAD", "LOC"}));
  // NET now joins J, NET2 and NETJ, since a given netmail area displaces all the configured ones.
  EXPECT_EQ(list.notes.size(), 4U);
}

}  // namespace
