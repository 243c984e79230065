#include "dos/video_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalVideoModeTest, FollowsWidthColourAndTerminal) {
  struct Case {
    int columns;
    std::string_view no_color;
    std::string_view term;
    bool has_terminal;
    int mode;
  } cases[] = {
      {80, "", "xterm-256color", true, 3},
      {200, "", "tmux-256color", true, 3},
      {0, "", "xterm", true, 3},  // a size not known yet
      {79, "", "xterm", true, 1},
      {40, "", "xterm", true, 1},
      {80, "1", "xterm", true, 7},
      {0, "yes", "xterm", true, 7},
      {79, "1", "xterm", true, 0},
      {80, "", "dumb", true, 7},
      {40, "", "dumb", true, 0},
      {80, "", "dumber", true, 3},
      {40, "", "", true, 1},
      {0, "1", "dumb", false, 3},
      {40, "", "xterm", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << " NO_COLOR=" << c.no_color
                                      << " TERM=" << c.term << " " << c.has_terminal);
    EXPECT_EQ(TerminalVideoMode(c.columns, c.no_color, c.term, c.has_terminal), c.mode);
  }
}

TEST(ModeShowsColourTest, OnlyTheColourModes) {
  struct Case {
    int mode;
    bool colour;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {7, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ModeShowsColour(c.mode), c.colour) << c.mode;
  }
}

}  // namespace
