/*
 * Chooses a PC video mode number and sorts such numbers by colour and background.
 */
#include "dos/video_mode.h"

int TerminalVideoMode(int columns, std::string_view no_color, bool has_terminal) {
  // Tested before NO_COLOR, so no terminal with NO_COLOR=1 still gives 3, not 7.
  if (!has_terminal) {
    return 3;
  }
  bool wide = columns <= 0 || columns >= 80;
  if (!no_color.empty()) {
    return wide ? 7 : 0;
  }
  return wide ? 3 : 1;
}

bool ModeShowsColour(int mode) {
  return mode != 0 && mode != 2 && mode != 7;
}

bool RunKeepsBlueBackground(int mode) {
  return mode != 2 && mode != 7;
}
