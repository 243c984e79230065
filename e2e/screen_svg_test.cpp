/*
 * Checks the SVG pictures of text screens in two ways. The first tests build tiny screens in
 * memory and compare the generated text line by line, which works because a picture is two frame
 * lines, one line per cell, an optional cursor line and the closing tag. The last test takes
 * stored pictures through a real browser: Render has Chromium write a PNG, ReadPng decodes it, and
 * Middle, Brightest and Shown turn chosen cells into colour strings to compare. It is skipped
 * where Chromium does not start.
 */
#include "e2e/screen_svg.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/run_tool.h"
#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

// A screen of `width` x 1 cells holding `cells`, the cursor hidden.
Screen Row(std::vector<ScreenCell> cells) {
  Screen screen;
  screen.width = static_cast<int>(cells.size());
  // A test that wants a taller screen raises height and appends the further cells row by row, so
  // that their number stays width times height.
  screen.height = 1;
  screen.cells = std::move(cells);
  return screen;
}

// The lines of a picture.
std::vector<std::string> Lines(const std::string& svg) {
  std::vector<std::string> lines;
  std::istringstream in(svg);
  // getline drops the newline and reports no extra line after the last one, so the count is that
  // of the newlines in a picture that ends with one.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

ScreenCell Cell(std::string text, int fg, int bg) {
  ScreenCell cell;
  cell.text = std::move(text);
  cell.fg = fg;
  cell.bg = bg;
  return cell;
}

TEST(SvgFromScreenTest, EachCellIsOneLineInPcColours) {
  struct Case {
    const char* what;
    ScreenCell cell;
    std::string line;
  };
  ScreenCell reversed = Cell("R", 15, 4);
  reversed.reverse = true;
  ScreenCell blinking = Cell("k", 14, 1);
  blinking.blink = true;
  ScreenCell bold_underlined = Cell("u", -1, -1);
  bold_underlined.bold = true;
  bold_underlined.underline = true;
  const Case cases[] = {
      {"bright white on blue", Cell("B", 15, 4),
       R"(<rect x="0" y="0" width="9" height="16" fill="#0000aa"/>)"
       R"(<text x="4.5" y="12" fill="#ffffff">B</text>)"},
      {"the terminal's defaults: light grey on black", Cell("d", -1, -1),
       R"(<rect x="0" y="0" width="9" height="16" fill="#000000"/>)"
       R"(<text x="4.5" y="12" fill="#aaaaaa">d</text>)"},
      {"a blank draws no glyph", Cell(" ", 15, 4),
       R"(<rect x="0" y="0" width="9" height="16" fill="#0000aa"/>)"},
      {"reverse swaps the colours", reversed,
       R"(<rect x="0" y="0" width="9" height="16" fill="#ffffff"/>)"
       R"(<text x="4.5" y="12" fill="#0000aa">R</text>)"},
      {"blink", blinking,
       R"(<rect x="0" y="0" width="9" height="16" fill="#aa0000"/>)"
       R"(<text x="4.5" y="12" fill="#55ffff" class="blink">k</text>)"},
      {"bold and underline", bold_underlined,
       R"(<rect x="0" y="0" width="9" height="16" fill="#000000"/>)"
       R"(<text x="4.5" y="12" fill="#aaaaaa" font-weight="bold">u</text>)"
       R"(<rect x="0" y="14" width="9" height="1" fill="#aaaaaa"/>)"},
      {"a CP437 glyph as the terminal showed it", Cell("\u263A", 7, 0),
       R"(<rect x="0" y="0" width="9" height="16" fill="#000000"/>)"
       "<text x=\"4.5\" y=\"12\" fill=\"#aaaaaa\">\u263A</text>"},
      {"markup characters", Cell("<", 7, 0),
       R"(<rect x="0" y="0" width="9" height="16" fill="#000000"/>)"
       R"(<text x="4.5" y="12" fill="#aaaaaa">&lt;</text>)"},
      {"the ampersand", Cell("&", 7, 0),
       R"(<rect x="0" y="0" width="9" height="16" fill="#000000"/>)"
       R"(<text x="4.5" y="12" fill="#aaaaaa">&amp;</text>)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(SvgFromScreen(Row({c.cell})));
    // Two frame lines, the single cell and the closing tag; the hidden cursor adds none. The cell
    // is therefore at index 2.
    ASSERT_EQ(lines.size(), 4U) << c.what;
    EXPECT_EQ(lines[2], c.line) << c.what;
    EXPECT_EQ(lines[3], "</svg>") << c.what;
  }
}

TEST(SvgFromScreenTest, CellsGoRowByRowAtTheirPlaces) {
  Screen screen = Row({Cell("a", 7, 0), Cell("b", 7, 0)});
  screen.height = 2;
  screen.cells.push_back(Cell("c", 7, 0));
  screen.cells.push_back(Cell("d", 7, 0));
  std::vector<std::string> lines = Lines(SvgFromScreen(screen));
  // Two frame lines, four cells and the closing tag.
  ASSERT_EQ(lines.size(), 7U);
  EXPECT_NE(lines[0].find(R"(width="18" height="32" viewBox="0 0 18 32")"), std::string::npos);
  // Index 5 is the fourth cell, at row 2, column 2: its box starts at x = 1 * 9 and y = 1 * 16,
  // its glyph is centred at 9 + 4.5 = 13.5, and its baseline is at 16 + 12 = 28.
  EXPECT_NE(lines[5].find(R"(<rect x="9" y="16")"), std::string::npos);
  EXPECT_NE(lines[5].find(R"(<text x="13.5" y="28" fill="#aaaaaa">d</text>)"), std::string::npos);
}

TEST(SvgFromScreenTest, TheCursorIsAnUnderlineInTheColourOfItsCell) {
  Screen screen = Row({Cell("a", 7, 0), Cell(" ", 15, 4)});
  EXPECT_EQ(Lines(SvgFromScreen(screen)).size(), 5U);
  screen.cursor_visible = true;
  screen.cursor_row = 1;
  screen.cursor_column = 2;
  std::vector<std::string> lines = Lines(SvgFromScreen(screen));
  ASSERT_EQ(lines.size(), 6U);
  // The cursor comes after both cells, at index 4. It starts 14 pixels down the 16-pixel box,
  // which leaves a height of 2, and takes the foreground 15, white, though the blank cell draws no
  // glyph.
  EXPECT_EQ(lines[4], R"(<rect x="9" y="14" width="9" height="2" fill="#ffffff"/>)");
  // Reversed, the cell shows its glyphs in the background colour 4, and the cursor has to follow.
  screen.cells[1].reverse = true;
  EXPECT_EQ(Lines(SvgFromScreen(screen))[4],
            R"(<rect x="9" y="14" width="9" height="2" fill="#0000aa"/>)");
}

TEST(SvgFromScreenTest, RefusesColoursThatAPcScreenHasNot) {
  // One case for each side: a foreground, then a background, outside 0-15.
  EXPECT_THROW(SvgFromScreen(Row({Cell("x", 200, 0)})), std::out_of_range);
  EXPECT_THROW(SvgFromScreen(Row({Cell("x", 7, 256)})), std::out_of_range);
}

TEST(FirstSvgDifferenceTest, NamesWhereThePicturesFirstDiffer) {
  Screen screen = Row({Cell("a", 7, 0), Cell("b", 7, 0)});
  screen.height = 2;
  screen.cells.push_back(Cell("c", 7, 0));
  screen.cells.push_back(Cell("d", 7, 0));
  std::string expected = SvgFromScreen(screen);
  EXPECT_EQ(FirstSvgDifference(expected, expected, 2, 2), "");

  Screen other = screen;
  other.cells[2].text = "x";
  other.cells[3].bg = 4;
  std::string difference = FirstSvgDifference(expected, SvgFromScreen(other), 2, 2);
  EXPECT_TRUE(difference.starts_with("row 2, column 1: expected <rect")) << difference;
  EXPECT_NE(difference.find(">c</text>, got <rect"), std::string::npos) << difference;
  EXPECT_NE(difference.find(">x</text>"), std::string::npos) << difference;

  // Starts again from the unchanged cells, so that the added cursor line is the first difference.
  // It stands where the expected picture already closes, and its y is 16 + 14 = 30.
  other = screen;
  other.cursor_visible = true;
  other.cursor_row = 2;
  other.cursor_column = 2;
  EXPECT_TRUE(FirstSvgDifference(expected, SvgFromScreen(other), 2, 2)
                  .starts_with("the cursor: expected </svg>, got <rect x=\"9\" y=\"30\""));
  // A 1 x 1 screen has another size in its opening tag, so the very first line differs.
  EXPECT_TRUE(FirstSvgDifference(expected, SvgFromScreen(Row({Cell("a", 7, 0)})), 2, 2)
                  .starts_with("the picture's frame: "));
  EXPECT_EQ(FirstSvgDifference(expected, expected.substr(0, expected.size() - 7), 2, 2),
            "the cursor: expected </svg>, got (nothing)");
}

// A picture of 8-bit RGB pixels, row by row from the top left.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  // The pixel at `x`, `y` (counted from 0) as 0xRRGGBB.
  std::uint32_t At(int x, int y) const {
    // Three bytes per pixel and no padding between rows. In a 720 x 400 image the last pixel, 719,
    // 399, starts at (399 * 720 + 719) * 3 = 863997 of 864000 bytes. Past the end of the buffer,
    // at throws, but an x beyond the width silently reads from a later row.
    std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     3;
    return (static_cast<std::uint32_t>(rgb.at(at)) << 16U) |
           (static_cast<std::uint32_t>(rgb.at(at + 1)) << 8U) | rgb.at(at + 2);
  }
};

// The PNG file `path` as RGB pixels; nothing when libpng cannot read it.
std::optional<RgbImage> ReadPng(const fs::path& path) {
  png_image png{};
  // libpng checks this field before it reads, so it must be set first.
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    return std::nullopt;
  }
  // The begun read filled in the file's own format. Replacing it asks libpng to convert to 8-bit
  // RGB, and it must happen before PNG_IMAGE_SIZE, which computes the buffer size from it.
  png.format = PNG_FORMAT_RGB;
  RgbImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// The README's pictures as Chromium draws them.
class PicturesInBrowserTest : public ::testing::Test {
 protected:
  // The PNG that headless Chromium makes of the picture `file` in the
  // repository; nothing when it made none, and `failure_` says why.
  std::optional<RgbImage> Render(const std::string& file) {
    fs::path png = dir_.Path() / (file + ".png");
    // The arguments reach the program without a shell, so paths need no quoting. timeout ends a
    // browser that hangs after 60 seconds. The window is 80 * 9 = 720 by 25 * 16 = 400 pixels, and
    // with a scale factor of 1 and no scroll bars one SVG pixel becomes one pixel of the PNG.
    std::vector<std::string> argv = {"timeout",
                                     "60",
                                     "chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + (dir_.Path() / "profile").string(),
                                     "--hide-scrollbars",
                                     "--force-device-scale-factor=1",
                                     "--window-size=" + std::to_string(80 * kSvgCellWidth) + "," +
                                         std::to_string(25 * kSvgCellHeight),
                                     "--screenshot=" + png.string(),
                                     "file://" + (fs::path(PICTURES_PATH) / file).string()};
    // Chromium's sandbox will not run as root; users are not root.
    if (geteuid() == 0) {
      // Position 3 is just after "timeout", "60" and "chromium", so the switch goes to Chromium
      // and not to timeout. It has to move if words are added before the program's name.
      argv.insert(argv.begin() + 3, "--no-sandbox");
    }
    ToolRun chromium = RunTool(argv);
    // The screenshot decides, not the exit status, which only goes into the message; 124 there
    // means that timeout ended the run.
    if (!fs::exists(png)) {
      failure_ = "Chromium made no screenshot of " + file + " (exit status " +
                 std::to_string(chromium.exit_code) + ")";
      // Without user namespaces (off in many containers) a user's Chromium
      // has no sandbox but the setuid one, which is a package of its own.
      if (geteuid() != 0 && !fs::exists("/usr/lib/chromium/chrome-sandbox")) {
        failure_ +=
            ": a user's Chromium needs unprivileged user namespaces or the setuid sandbox of "
            "the chromium-sandbox package, which is not installed (scripts/setup test installs it)";
      }
      std::string said = chromium.standard_error;
      constexpr std::size_t most_said = 2000;
      // Keeps the end of a long text: of 5000 bytes the last 2000, from position 3000. The min
      // keeps the unsigned subtraction from wrapping when the text is shorter.
      failure_ +=
          "; Chromium said:\n" + said.substr(said.size() - std::min(said.size(), most_said));
      return std::nullopt;
    }
    std::optional<RgbImage> image = ReadPng(png);
    if (!image) {
      failure_ = "libpng cannot read Chromium's screenshot of " + file;
    }
    return image;
  }

  // The pixel in the middle of cell `row`, `column`.
  static std::uint32_t Middle(const RgbImage& image, int row, int column) {
    // Row 1, column 30 gives x = 29 * 9 + 4 = 265 and y = 8. This suits blank cells; in others a
    // glyph's stroke may cover the middle.
    return image.At((column - 1) * kSvgCellWidth + kSvgCellWidth / 2,
                    (row - 1) * kSvgCellHeight + kSvgCellHeight / 2);
  }

  // The brightest pixel of cell `row`, `column`: a stroke of its glyph.
  static std::uint32_t Brightest(const RgbImage& image, int row, int column) {
    std::uint32_t brightest = 0;
    // Below any real sum, so that the first pixel counts even when it is black. Brightness is the
    // plain sum of the channels, and the glyph must be lighter than its background, or the
    // background is returned.
    int sum = -1;
    for (int y = (row - 1) * kSvgCellHeight; y < row * kSvgCellHeight; ++y) {
      for (int x = (column - 1) * kSvgCellWidth; x < column * kSvgCellWidth; ++x) {
        std::uint32_t pixel = image.At(x, y);
        int pixel_sum =
            static_cast<int>((pixel >> 16U) + ((pixel >> 8U) & 0xFFU) + (pixel & 0xFFU));
        if (pixel_sum > sum) {
          sum = pixel_sum;
          brightest = pixel;
        }
      }
    }
    return brightest;
  }

  // `rgb` as #rrggbb, each channel rounded down to a multiple of `step`, so
  // that a glyph's stroke, which font smoothing may leave a shade off its
  // colour, still reads as that colour.
  static std::string Shown(std::uint32_t rgb, unsigned step = 1) {
    // Integer division does the rounding: with a step of 16, 0xff becomes 15 * 16 = 0xf0 and 0xaa
    // becomes 10 * 16 = 0xa0. A step of 1 changes nothing, and 0 is not allowed.
    auto channel = [&](unsigned shift) { return ((rgb >> shift) & 0xFFU) / step * step; };
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", channel(16), channel(8), channel(0));
    return text.data();
  }

  TestDirectory dir_{"browser"};
  // Set by Render when it returns nothing; a later success does not clear it.
  std::string failure_;
};

constexpr const char* kBlue = "#0000aa";
constexpr const char* kBlack = "#000000";

TEST_F(PicturesInBrowserTest, ChromiumShowsTheScreensColours) {
  // RunTool leaves the output empty when the program cannot be started, so no separate check for
  // its presence is needed.
  if (RunTool({"chromium", "--version"}).standard_output.empty()) {
    GTEST_SKIP() << "Chromium cannot start on this machine (no chromium on PATH); "
                    "scripts/setup test installs it";
  }
  std::optional<RgbImage> sweep = Render("sweep.svg");
  ASSERT_TRUE(sweep) << failure_;
  // 80 columns of 9 pixels by 25 rows of 16; the cell arithmetic below holds only at this size.
  ASSERT_EQ(sweep->width, 720);
  ASSERT_EQ(sweep->height, 400);
  // The header row, a blank between its two texts, and a letter of it.
  EXPECT_EQ(Shown(Middle(*sweep, 1, 30)), kBlue);
  // White, rounded down in steps of 16.
  EXPECT_EQ(Shown(Brightest(*sweep, 1, 1), 16), "#f0f0f0");
  // Below the closing line the run's blue, to the screen's last pixel.
  EXPECT_EQ(Shown(Middle(*sweep, 20, 40)), kBlue);
  // This pixel lies in the corner cell, row 25, column 80.
  EXPECT_EQ(Shown(sweep->At(719, 399)), kBlue);

  std::optional<RgbImage> fatal = Render("fatal-report.svg");
  ASSERT_TRUE(fatal) << failure_;
  // The report below the header: light grey on black, the row's rest blue.
  EXPECT_EQ(Shown(Middle(*fatal, 4, 6)), kBlack);
  // The light grey #aaaaaa, rounded down in the same way.
  EXPECT_EQ(Shown(Brightest(*fatal, 4, 1), 16), "#a0a0a0");
  EXPECT_EQ(Shown(Middle(*fatal, 4, 40)), kBlue);
}

}  // namespace
