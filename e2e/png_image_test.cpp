#include "e2e/png_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_view_literals;

// 3 x 5 RGB pixels whose rows use the five filters in turn (none, sub, up,
// average, Paeth), as zlib stores them (level 0) and compresses them (level
// 9: fixed codes), written by another PNG writer: the image data chunks.
constexpr std::string_view kStored =
    "\x00\x00\x00\x3dIDAT\x78\x01\x01\x32\x00\xcd\xff\x00\x00\x1e\xff\x28\x78\xeb\x50\xd2\xd7\x01"
    "\x3c\x2f\xcd\x28\x5a\xec\x28\x5a\xec\x02\x3c\x11\xce\x3c\x11\xce\x3c\x11\xce\x03\x78\x31\x1c"
    "\x32\x36\xdd\x32\x36\xdd\x04\x3c\x11\xce\x28\x11\xec\x3c\x11\xec\xe7\xd1\x12\xd9\x05\xb1\xda"
    "\xc2"sv;
constexpr std::string_view kFixedCodes =
    "\x00\x00\x00\x32IDAT\x78\xda\x63\x60\x90\xfb\xaf\x51\xf1\x3a\xe0\xd2\x75\x46\x1b\xfd\xb3\x1a"
    "\x51\x6f\x80\x88\xc9\x46\xf0\x1c\x04\x31\x57\x18\xca\x18\x99\xdd\x05\x22\x16\x20\x4f\x43\xf0"
    "\x8d\x8d\xe0\x1b\x00\xe7\xd1\x12\xd9\xab\x06\x5b\x5a"sv;

// The file: signature, header, `chunks`, end.
std::string Png(std::string_view chunks) {
  return std::string(
             "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x03\x00\x00\x00\x05\x08\x02\x00\x00\x00\x0f\x13\xc1\xf5"sv) +
         std::string(chunks) + std::string("\x00\x00\x00\x00IEND\xae\x42\x60\x82"sv);
}

constexpr std::uint32_t kPixels[5][3] = {{0x001eff, 0x2878eb, 0x50d2d7},
                                         {0x3c2fcd, 0x6489b9, 0x8ce3a5},
                                         {0x78409b, 0xa09a87, 0xc8f473},
                                         {0xb45169, 0xdcab55, 0x040541},
                                         {0xf06237, 0x18bc23, 0x40160f}};

TEST(ReadPngTest, ReadsEveryFilterStoredAndCompressed) {
  for (std::string_view chunks : {kStored, kFixedCodes}) {
    std::optional<RgbImage> image = ReadPng(Png(chunks));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image->At(x, y), kPixels[y][x]) << x << "," << y;
      }
    }
  }
}

TEST(ReadPngTest, RefusesWhatItCannotRead) {
  std::string interlaced = Png(kStored);
  interlaced[28] = 1;
  std::string sixteen_bit = Png(kStored);
  sixteen_bit[24] = 16;
  std::string bad_block = Png(kFixedCodes);
  bad_block[43] = '\xff';  // the first block header says "type 3"
  std::string cut = Png(kStored);
  cut.resize(cut.size() - 30);
  for (const std::string& png :
       {std::string("GIF89a"), interlaced, sixteen_bit, cut, bad_block, Png("")}) {
    EXPECT_FALSE(ReadPng(png));
  }
}

}  // namespace
