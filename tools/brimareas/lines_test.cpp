/*
 * Pushes text through LineSplitter in pieces cut at awkward places and checks what its callback
 * receives: line numbers, texts and the flag for over-long lines. Finish must hand over a last
 * line without a line end, and a NUL byte must stop delivery.
 */
#include "tools/brimareas/lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LineSplitterTest, LineEnds) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {{"a\nb\r\nc\rd"}, {"a", "b", "c", "d"}},
      {{"a\r", "\nb\r", "", "\r\n"}, {"a", "b", ""}},
      {{"\n\n", "x"}, {"", "", "x"}},
      {{"a\r\r\nb\n"}, {"a", "", "b"}},
      {{""}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::int64_t number, std::string_view text, bool too_long) {
      // Numbers start at 1; the line is appended after this check, so the size is still one short.
      EXPECT_EQ(number, std::ssize(lines) + 1);
      EXPECT_FALSE(too_long);
      lines.emplace_back(text);
    });
    for (const std::string& piece : c.pieces) {
      splitter.Feed(piece);
    }
    splitter.Finish();
    EXPECT_EQ(lines, c.lines) << c.pieces[0];
  }
}

TEST(LineSplitterTest, LongLinesAndNul) {
  std::vector<std::pair<std::size_t, bool>> lines;
  LineSplitter splitter([&](std::int64_t, std::string_view text, bool too_long) {
    lines.emplace_back(text.size(), too_long);
  });
  // One byte under the limit, so "y" fills the line and "z" makes it too long; the text arrives
  // cut to kLongestLine.
  std::string piece(LineSplitter::kLongestLine - 1, 'x');
  splitter.Feed(piece);
  splitter.Feed("yz\nshort\n");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], std::make_pair(LineSplitter::kLongestLine, true));
  EXPECT_EQ(lines[1], std::make_pair(std::size_t{5}, false));
  EXPECT_FALSE(splitter.HeldNul());
  splitter.Feed(std::string_view("more\nand a NUL\0", 15));
  splitter.Feed("after\n");
  splitter.Finish();
  EXPECT_TRUE(splitter.HeldNul());
  EXPECT_EQ(lines.size(), 2U);
}

}  // namespace
