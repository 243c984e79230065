#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

/// A picture of 8-bit RGB pixels, row by row from the top left.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  /// The pixel at `x`, `y` (counted from 0) as 0xRRGGBB.
  std::uint32_t At(int x, int y) const;
};

/// Reads a PNG file of 8-bit RGB or RGBA pixels, not interlaced, as browsers
/// write their screenshots; alpha is dropped. Nothing for any other kind of
/// PNG or for damaged data.
std::optional<RgbImage> ReadPng(std::string_view bytes);
