#include "platform/ansi_render.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// Code page 437 as Unicode. Bytes 1-31 and 127 are the IBM graphics glyphs;
// byte 0 shows as a blank.
constexpr std::array<char16_t, 256> kCodePage437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 0x78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// The ANSI colour number of each PC colour 0-7.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8) {
  char16_t code = kCodePage437[byte];
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (!utf8) {
    out += '?';
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// One full SGR that sets everything from a reset, so no earlier state leaks in.
std::string AttributeSequence(std::uint8_t attr, bool colour) {
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 7;
  bool blink = (attr & 0x80) != 0;
  std::string sgr = "\x1b[0";
  if (colour) {
    int base = foreground >= 8 ? 90 : 30;
    sgr += ';' + std::to_string(base + kAnsiColour[foreground & 7]);
    sgr += ';' + std::to_string(40 + kAnsiColour[background]);
    if (blink) {
      sgr += ";5";
    }
  } else {
    if (foreground >= 8) {
      sgr += ";1";
    }
    if ((foreground & 7) == 1 && background == 0) {
      sgr += ";4";
    }
    if (blink) {
      sgr += ";5";
    }
    if ((foreground & 7) == 0 && background == 7) {
      sgr += ";7";
    }
  }
  return sgr + 'm';
}

bool ContainsUtf8(std::string_view name) {
  for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
    auto lower = [&](std::size_t k) { return static_cast<char>(name[k] | 0x20); };
    if (lower(i) == 'u' && lower(i + 1) == 't' && lower(i + 2) == 'f' &&
        (name[i + 3] == '8' || (name[i + 3] == '-' && i + 4 < name.size() && name[i + 4] == '8'))) {
      return true;
    }
  }
  return false;
}

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// The shortest form of the cursor's move to `row`, `column`.
void AppendCursorTo(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) {
    out += std::to_string(row);
  }
  if (column != 1) {
    out += ';' + std::to_string(column);
  }
  out += 'H';
}

// The part of the grid that the terminal has room for.
struct Shown {
  int rows;
  int columns;
};

Shown ShownPart(const Grid& grid, RenderStyle style) {
  return {style.rows > 0 ? std::min(style.rows, Grid::kRows) : Grid::kRows,
          style.columns > 0 ? std::min(style.columns, grid.width) : grid.width};
}

// Appends the cells flagged in `sent`, each placed and coloured unless the
// terminal's state already has it so. Gives the number of rows drawn on.
int AppendCells(std::string& out, const Grid& grid, const std::vector<bool>& sent,
                RenderStyle style, TerminalState& state) {
  Shown shown = ShownPart(grid, style);
  int rows_drawn = 0;
  for (int row = 1; row <= shown.rows; ++row) {
    bool drawn = false;
    for (int column = 1; column <= shown.columns; ++column) {
      std::size_t index = grid.Index(row, column);
      if (!sent[index]) {
        continue;
      }
      drawn = true;
      if (row != state.row || column != state.column) {
        AppendCursorTo(out, row, column);
      }
      const Cell& cell = grid.cells[index];
      if (std::string cell_sgr = AttributeSequence(cell.attr, style.colour);
          cell_sgr != state.sgr) {
        out += cell_sgr;
        state.sgr = std::move(cell_sgr);
      }
      AppendGlyph(out, cell.ch, style.utf8);
      // Past the last column sent, a terminal wider than the grid would go on
      // and a narrower one would wrap: the next cell is placed afresh.
      state.row = column < shown.columns ? row : 0;
      state.column = column + 1;
    }
    rows_drawn += drawn ? 1 : 0;
  }
  return rows_drawn;
}

// Wraps `body` in synchronized output when it draws on more than one row, so
// that a terminal that knows it shows the update at once.
std::string Synchronized(std::string body, int rows_drawn) {
  if (rows_drawn <= 1) {
    return body;
  }
  return std::string(kSyncBegin) + body + std::string(kSyncEnd);
}

}  // namespace

bool LocaleIsUtf8(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang) {
  for (std::string_view value : {lc_all, lc_ctype, lang}) {
    if (!value.empty()) {
      return ContainsUtf8(value);
    }
  }
  return false;
}

std::string RenderUpdate(const Grid& grid, const ScreenChange& change, RenderStyle style,
                         TerminalState& state) {
  std::string out;
  std::vector<bool> sent = change.written;
  if (change.scrolled > 0) {
    // The text window as the terminal has it: a shorter terminal scrolls all
    // of its rows, and the row that comes in at its foot is one the grid had
    // below them.
    int window_rows = std::min(Grid::kTextWindowRows, ShownPart(grid, style).rows);
    if (change.scrolled < window_rows) {
      // A line feed at the foot of a scroll region works on every ANSI
      // terminal. Setting a region moves the cursor on most, not on all.
      out += "\x1b[1;" + std::to_string(window_rows) + 'r';
      AppendCursorTo(out, window_rows, 1);
      out += std::string(static_cast<std::size_t>(change.scrolled), '\n');
      out += "\x1b[r";
      state.row = 0;
    }
    int first_new = std::max(1, window_rows - change.scrolled + 1);
    std::fill(sent.begin() + static_cast<std::ptrdiff_t>(grid.Index(first_new, 1)),
              sent.begin() + static_cast<std::ptrdiff_t>(grid.Index(window_rows + 1, 1)), true);
  }
  int rows_drawn = AppendCells(out, grid, sent, style, state);
  return Synchronized(std::move(out), rows_drawn);
}

std::string RenderWhole(const Grid& grid, RenderStyle style, TerminalState& state) {
  std::string out(kSyncBegin);
  out += "\x1b[0m\x1b[2J";
  state = TerminalState{};
  AppendCells(out, grid, std::vector<bool>(grid.cells.size(), true), style, state);
  out += kSyncEnd;
  return out;
}

std::string RenderHandOver(int row, int column, TerminalState& state) {
  std::string out = "\x1b[0m";
  if (row != state.row || column != state.column) {
    AppendCursorTo(out, row, column);
  }
  out += "\x1b[?25h";
  state.row = row;
  state.column = column;
  state.sgr.clear();
  return out;
}
