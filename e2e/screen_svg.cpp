#include "e2e/screen_svg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The first lines of every picture: the frame and its style.
constexpr int kFrameLines = 2;
// Where the glyph's baseline sits in its cell, and where the underline and
// the cursor start: the PC draws both on the lowest scan lines of the box.
constexpr int kBaseline = 12;
constexpr int kUnderlineTop = 14;
constexpr int kCursorTop = 14;

// The colours of a VGA text screen, by terminal colour number: the terminal
// numbers colours as ANSI does (1 is red), the PC as its adapter does (1 is
// blue), and the program maps one onto the other.
constexpr std::array<unsigned, 16> kPalette = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

std::string Hex(unsigned rgb) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%06x", rgb);
  return text.data();
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string Rect(int x, int y, int width, int height, unsigned rgb, bool blink) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" + Hex(rgb) +
         "\"" + (blink ? " class=\"blink\"" : "") + "/>";
}

std::string Cell(const ScreenCell& cell, int row, int column) {
  int x = (column - 1) * kSvgCellWidth;
  int y = (row - 1) * kSvgCellHeight;
  unsigned fg = PcColour(cell.fg, true);
  unsigned bg = PcColour(cell.bg, false);
  if (cell.reverse) {
    std::swap(fg, bg);
  }
  std::string line = Rect(x, y, kSvgCellWidth, kSvgCellHeight, bg, false);
  if (cell.text != " ") {
    // Centred in its box, so that a font of another width still keeps the grid.
    line += "<text x=\"" + std::to_string(x + 4) + ".5\" y=\"" + std::to_string(y + kBaseline) +
            "\" fill=\"" + Hex(fg) + "\"" + (cell.bold ? " font-weight=\"bold\"" : "") +
            (cell.blink ? " class=\"blink\"" : "") + ">" + Escaped(cell.text) + "</text>";
  }
  if (cell.underline) {
    line += Rect(x, y + kUnderlineTop, kSvgCellWidth, 1, fg, cell.blink);
  }
  return line;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

unsigned PcColour(int colour, bool foreground) {
  if (colour == -1) {
    colour = foreground ? kLightGrey : kBlack;
  }
  if (colour < 0 || colour >= static_cast<int>(kPalette.size())) {
    throw std::out_of_range("colour " + std::to_string(colour) + " is not one of a PC screen");
  }
  return kPalette.at(static_cast<std::size_t>(colour));
}

std::string SvgFromScreen(const Screen& screen) {
  int width = screen.width * kSvgCellWidth;
  int height = screen.height * kSvgCellHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) +
                    "\" font-family=\"DejaVu Sans Mono,Menlo,Consolas,monospace\" "
                    "font-size=\"15\" text-anchor=\"middle\">\n";
  // Edges on whole pixels, so that neighbouring cells show no seam between them.
  svg +=
      "<style>rect{shape-rendering:crispEdges}.blink{animation:blink 1s steps(1) infinite}"
      "@keyframes blink{50%{opacity:0}}</style>\n";
  for (int row = 1; row <= screen.height; ++row) {
    for (int column = 1; column <= screen.width; ++column) {
      svg += Cell(screen.At(row, column), row, column) + "\n";
    }
  }
  if (screen.cursor_visible) {
    const ScreenCell& under = screen.At(screen.cursor_row, screen.cursor_column);
    svg += Rect((screen.cursor_column - 1) * kSvgCellWidth,
                (screen.cursor_row - 1) * kSvgCellHeight + kCursorTop, kSvgCellWidth,
                kSvgCellHeight - kCursorTop,
                PcColour(under.reverse ? under.bg : under.fg, !under.reverse), false) +
           "\n";
  }
  return svg + "</svg>\n";
}

std::string FirstSvgDifference(std::string_view expected, std::string_view got, int width,
                               int height) {
  std::vector<std::string_view> expected_lines = Lines(expected);
  std::vector<std::string_view> got_lines = Lines(got);
  std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < std::max(expected_lines.size(), got_lines.size()); ++i) {
    std::string_view want = i < expected_lines.size() ? expected_lines[i] : "(nothing)";
    std::string_view have = i < got_lines.size() ? got_lines[i] : "(nothing)";
    if (want == have) {
      continue;
    }
    std::string where;
    if (i < kFrameLines) {
      where = "the picture's frame";
    } else if (i - kFrameLines < cells) {
      std::size_t cell = i - kFrameLines;
      where = "row " + std::to_string(cell / static_cast<std::size_t>(width) + 1) + ", column " +
              std::to_string(cell % static_cast<std::size_t>(width) + 1);
    } else {
      where = "the cursor";
    }
    return where + ": expected " + std::string(want) + ", got " + std::string(have);
  }
  return {};
}
