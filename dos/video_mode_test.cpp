/*
 * Checks the choice of video mode and the two questions asked of a mode, each from a table of
 * cases.
 */
#include "dos/video_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalVideoModeTest, FollowsWidthColourAndTerminal) {
  struct Case {
    int columns;
    std::string_view no_color;
    bool has_terminal;
    int mode;
  } cases[] = {
      {80, "", true, 3},  {200, "", true, 3}, {0, "", true, 3},  // a size not known yet
      {79, "", true, 1},  {40, "", true, 1},  {80, "1", true, 7}, {0, "yes", true, 7},
      {79, "1", true, 0}, {0, "1", false, 3}, {40, "", false, 3},
  };
  // Widths 79 and 80 stand on either side of the limit, and 0 counts as wide. The row with
  // NO_COLOR set but no terminal expects 3, so the missing terminal must be decided first.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.columns << " NO_COLOR=" << c.no_color << " " << c.has_terminal);
    EXPECT_EQ(TerminalVideoMode(c.columns, c.no_color, c.has_terminal), c.mode);
  }
}

// Mode 0 is the one row where the answers differ: no colour, yet the blue background is kept.
TEST(ModeShowsColourTest, OnlyTheColourModesAndTheRunKeepsBlueInAllButTwo) {
  struct Case {
    int mode;
    bool colour;
    bool blue;
  } cases[] = {
      {0, false, true}, {1, true, true}, {2, false, false}, {3, true, true}, {7, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ModeShowsColour(c.mode), c.colour) << c.mode;
    EXPECT_EQ(RunKeepsBlueBackground(c.mode), c.blue) << c.mode;
  }
}

}  // namespace
