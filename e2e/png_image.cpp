/*
 * Turns the bytes of a PNG file into plain RGB rows. ReadPng walks the chunks, takes the size and
 * pixel format from the header and joins the image data; Inflate expands that, Unfilter restores
 * the rows, and the final copy leaves out filter bytes and alpha. Inflate and its helpers share
 * one BitReader, whose position moves with every read, so fields have to be read in exactly the
 * order of the stream. Running out of data shows as -1 from the bit and symbol readers, as false
 * from the block helpers, and as an empty optional from ReadPng.
 */
#include "e2e/png_image.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The longest code deflate allows. Arrays indexed by length need one more place, for length 0.
constexpr int kMaxCodeBits = 15;

// The bits of a deflate stream, least significant first.
class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}

  // The next `count` bits as a number; -1 past the end.
  int Bits(int count) {
    // The first bit read becomes the lowest. From a byte 0x63, Bits(1) gives 1 and Bits(2) then
    // gives 1. A count of 0 gives 0 without reading, even at the end of the data, which symbols
    // without extra bits rely on.
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (position_ >= data_.size()) {
        return -1;
      }
      int bit = (static_cast<unsigned char>(data_[position_]) >> bit_) & 1;
      value |= bit << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++position_;
      }
    }
    return value;
  }

  // Skips to the next byte and hands out `count` whole bytes.
  std::optional<std::string_view> Bytes(std::size_t count) {
    if (bit_ != 0) {
      bit_ = 0;
      ++position_;
    }
    // The position is compared first, so that the subtraction cannot wrap below zero.
    if (position_ > data_.size() || data_.size() - position_ < count) {
      return std::nullopt;
    }
    std::string_view bytes = data_.substr(position_, count);
    position_ += count;
    return bytes;
  }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
  int bit_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols in
// code order.
struct Huffman {
  // count[0] holds the number of symbols that have no code at all.
  std::array<int, kMaxCodeBits + 1> count{};
  std::vector<int> symbol;
};

// A counting sort by code length; symbols of equal length stay in rising order, as the canonical
// code requires. Lengths {2, 1, 0, 2} give one code of length 1 and two of length 2, and the
// symbols 1, 0, 3. Lengths must lie in 0 to 15, or at() throws.
Huffman BuildHuffman(const std::vector<int>& lengths) {
  Huffman code;
  for (int length : lengths) {
    ++code.count.at(static_cast<std::size_t>(length));
  }
  // One place more than count has, because the loop below writes to length + 1, up to 16.
  std::array<int, kMaxCodeBits + 2> offset{};
  for (std::size_t length = 1; length <= kMaxCodeBits; ++length) {
    offset.at(length + 1) = offset.at(length) + code.count.at(length);
  }
  code.symbol.resize(lengths.size());
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0) {
      int& next = offset.at(static_cast<std::size_t>(lengths[symbol]));
      code.symbol.at(static_cast<std::size_t>(next++)) = static_cast<int>(symbol);
    }
  }
  return code;
}

// The next symbol of `code`; -1 for a code that is not there.
int Decode(BitReader& in, const Huffman& code) {
  // A code's highest bit comes first, unlike the numbers that Bits puts together, so it is read
  // bit by bit. For each length, first is the lowest code and index the place of its symbol. With
  // symbols 1, 0, 3 of lengths 1, 2, 2, the bits 1, 1 miss at length 1, which leaves index 1 and
  // first 2; at length 2 value is 3, and place 1 + 3 - 2 = 2 holds symbol 3.
  int value = 0;
  int first = 0;
  int index = 0;
  for (std::size_t length = 1; length <= kMaxCodeBits; ++length) {
    int bit = in.Bits(1);
    if (bit < 0) {
      return -1;
    }
    value |= bit;
    int count = code.count.at(length);
    if (value - count < first) {
      auto at = static_cast<std::size_t>(index + value - first);
      return at < code.symbol.size() ? code.symbol[at] : -1;
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return -1;
}

// Entry i belongs to symbol 257 + i. Symbol 266 has base 13 and one extra bit, so it means length
// 13 or 14.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's symbols up to its end, into `out`.
bool InflateCodes(BitReader& in, const Huffman& lengths, const Huffman& distances,
                  std::vector<std::uint8_t>& out) {
  for (;;) {
    int symbol = Decode(in, lengths);
    if (symbol < 0) {
      return false;
    }
    if (symbol < 256) {
      out.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) {
      return true;
    }
    auto length_index = static_cast<std::size_t>(symbol - 257);
    // The fixed code also has codes for symbols 286 and 287, which stand for no length.
    if (length_index >= kLengthBase.size()) {
      return false;
    }
    // The length's extra bits come before the distance symbol in the stream. Checking both
    // afterwards is enough, since a reader at the end of its data stays there.
    int length_extra = in.Bits(kLengthExtra.at(length_index));
    int distance_symbol = Decode(in, distances);
    if (length_extra < 0 || distance_symbol < 0 ||
        static_cast<std::size_t>(distance_symbol) >= kDistanceBase.size()) {
      return false;
    }
    auto distance_index = static_cast<std::size_t>(distance_symbol);
    int distance_extra = in.Bits(kDistanceExtra.at(distance_index));
    if (distance_extra < 0) {
      return false;
    }
    std::size_t length = static_cast<std::size_t>(kLengthBase.at(length_index)) +
                         static_cast<std::size_t>(length_extra);
    std::size_t distance = static_cast<std::size_t>(kDistanceBase.at(distance_index)) +
                           static_cast<std::size_t>(distance_extra);
    // A distance may reach back into earlier blocks, as out holds the output of all of them, but
    // not to before its start.
    if (distance > out.size()) {
      return false;
    }
    // Byte by byte: a copy may overlap what it writes.
    for (std::size_t i = 0; i < length; ++i) {
      // out grows with each byte, so the source moves along with it: distance 1 and length 5
      // repeat the last byte five times.
      out.push_back(out[out.size() - distance]);
    }
  }
}

// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<std::size_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code lengths of a dynamic block, and its two codes.
bool ReadDynamicCodes(BitReader& in, Huffman& lengths, Huffman& distances) {
  int literal_count = in.Bits(5);
  int distance_count = in.Bits(5);
  int length_code_count = in.Bits(4);
  if (literal_count < 0 || distance_count < 0 || length_code_count < 0) {
    return false;
  }
  // The counts are stored less their smallest values. The test for -1 has to come before these
  // additions, which would hide it.
  literal_count += 257;
  distance_count += 1;
  length_code_count += 4;
  // Lengths that the block does not send stay 0, meaning that the symbol has no code.
  std::vector<int> length_code_lengths(19, 0);
  for (int i = 0; i < length_code_count; ++i) {
    int length = in.Bits(3);
    if (length < 0) {
      return false;
    }
    length_code_lengths.at(kOrder.at(static_cast<std::size_t>(i))) = length;
  }
  Huffman length_code = BuildHuffman(length_code_lengths);
  // Literal and distance lengths form one list, because a repeat may run from the first group into
  // the second; they are split once the list is complete.
  std::vector<int> all;
  std::size_t total =
      static_cast<std::size_t>(literal_count) + static_cast<std::size_t>(distance_count);
  while (all.size() < total) {
    int symbol = Decode(in, length_code);
    if (symbol < 0) {
      return false;
    }
    if (symbol < 16) {
      all.push_back(symbol);
      continue;
    }
    // 16 repeats the last length 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
    int value = symbol == 16 && !all.empty() ? all.back() : 0;
    int extra = in.Bits(symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
    int repeat = (symbol == 18 ? 11 : 3) + extra;
    // A failed read makes repeat 2 or 10, a plausible number, so extra itself is tested. The limit
    // keeps a repeat from running past the announced total.
    if ((symbol == 16 && all.empty()) || extra < 0 ||
        all.size() + static_cast<std::size_t>(repeat) > total) {
      return false;
    }
    all.insert(all.end(), static_cast<std::size_t>(repeat), value);
  }
  auto literals = static_cast<std::size_t>(literal_count);
  lengths = BuildHuffman({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(literals)});
  distances = BuildHuffman({all.begin() + static_cast<std::ptrdiff_t>(literals), all.end()});
  return true;
}

std::optional<std::vector<std::uint8_t>> Inflate(std::string_view data) {
  BitReader in(data);
  std::vector<std::uint8_t> out;
  for (;;) {
    // At the end of the data both reads give -1; that type matches no block and ends the loop with
    // a failure.
    int last = in.Bits(1);
    int type = in.Bits(2);
    if (type == 0) {
      std::optional<std::string_view> header = in.Bytes(4);
      if (!header) {
        return std::nullopt;
      }
      auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*header)[i]); };
      unsigned length = byte(0) | (byte(1) << 8U);
      unsigned complement = byte(2) | (byte(3) << 8U);
      std::optional<std::string_view> stored = in.Bytes(length);
      // The length is followed by its bitwise complement: the bytes 32 00 cd ff give 50 and
      // 0xFFCD, which is 50 ^ 0xFFFF.
      if ((length ^ 0xFFFFU) != complement || !stored) {
        return std::nullopt;
      }
      out.insert(out.end(), stored->begin(), stored->end());
    } else if (type == 1) {
      // The fixed code takes no table from the stream. All 288 lengths are needed, even for
      // symbols that are refused later, because the codes of the others follow from the counts.
      // Distance codes 30 and 31 match no entry, so Decode gives -1 for them.
      std::vector<int> fixed(288, 8);
      std::fill(fixed.begin() + 144, fixed.begin() + 256, 9);
      std::fill(fixed.begin() + 256, fixed.begin() + 280, 7);
      if (!InflateCodes(in, BuildHuffman(fixed), BuildHuffman(std::vector<int>(30, 5)), out)) {
        return std::nullopt;
      }
    } else if (type == 2) {
      Huffman lengths;
      Huffman distances;
      if (!ReadDynamicCodes(in, lengths, distances) || !InflateCodes(in, lengths, distances, out)) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
    if (last == 1) {
      return out;
    }
  }
}

// The caller makes sure that four bytes follow at; 00 00 00 0d gives 13.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Picks the neighbour closest to left + up - up_left; ties go to left, then to up. For 10, 20 and
// 5 the estimate is 25, the differences are 15, 5 and 20, and up wins.
std::uint8_t Paeth(int left, int up, int up_left) {
  int estimate = left + up - up_left;
  int to_left = std::abs(estimate - left);
  int to_up = std::abs(estimate - up);
  int to_up_left = std::abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) {
    return static_cast<std::uint8_t>(left);
  }
  return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

// Undoes the filter of every row in place; false for an unknown filter.
bool Unfilter(std::vector<std::uint8_t>& data, std::size_t stride, std::size_t rows,
              std::size_t pixel_bytes) {
  for (std::size_t row = 0; row < rows; ++row) {
    // A row takes stride + 1 bytes, its filter number first. Rows go from top to bottom and bytes
    // from left to right, since the neighbours used must already be restored.
    std::uint8_t* line = data.data() + row * (stride + 1) + 1;
    const std::uint8_t* previous = row == 0 ? nullptr : line - (stride + 1);
    std::uint8_t filter = line[-1];
    for (std::size_t i = 0; i < stride; ++i) {
      // The same channel of the pixel before; neighbours outside the picture count as 0.
      int left = i >= pixel_bytes ? line[i - pixel_bytes] : 0;
      int up = previous != nullptr ? previous[i] : 0;
      int up_left = previous != nullptr && i >= pixel_bytes ? previous[i - pixel_bytes] : 0;
      int add = 0;
      if (filter == 1) {
        add = left;
      } else if (filter == 2) {
        add = up;
      } else if (filter == 3) {
        // The sum is an int and does not wrap: 200 and 100 give 150.
        add = (left + up) / 2;
      } else if (filter == 4) {
        add = Paeth(left, up, up_left);
      } else if (filter != 0) {
        return false;
      }
      // The addition is modulo 256: 0xec on a left neighbour of 0xcd gives 0xb9.
      line[i] = static_cast<std::uint8_t>(line[i] + add);
    }
  }
  return true;
}

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

std::uint32_t RgbImage::At(int x, int y) const {
  // In a picture 3 wide, pixel (1, 2) starts at (2 * 3 + 1) * 3 = 21. An offset past the end makes
  // at() throw, but an x past the width lands in a later row.
  std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                   3;
  return (static_cast<std::uint32_t>(rgb.at(at)) << 16U) |
         (static_cast<std::uint32_t>(rgb.at(at + 1)) << 8U) | rgb.at(at + 2);
}

std::optional<RgbImage> ReadPng(std::string_view bytes) {
  if (!bytes.starts_with(kSignature)) {
    return std::nullopt;
  }
  RgbImage image;
  std::size_t pixel_bytes = 0;
  std::string compressed;
  for (std::size_t at = kSignature.size(); at + 8 <= bytes.size();) {
    std::size_t length = BigEndian(bytes, at);
    std::string_view type = bytes.substr(at + 4, 4);
    // The chunk's data and its check value.
    if (bytes.size() - at - 8 < length + 4) {
      return std::nullopt;
    }
    std::string_view data = bytes.substr(at + 8, length);
    // 12 is the length field, the type and the check value, four bytes each.
    at += 12 + length;
    if (type == "IHDR" && length == 13) {
      image.width = static_cast<int>(BigEndian(data, 0));
      image.height = static_cast<int>(BigEndian(data, 4));
      bool eight_bit = data[8] == 8;
      bool rgb = data[9] == 2;
      bool rgba = data[9] == 6;
      bool plain = data[10] == 0 && data[11] == 0 && data[12] == 0;
      // A width or height of 2^31 or more turns negative in the cast and is refused here too.
      if (!eight_bit || !(rgb || rgba) || !plain || image.width <= 0 || image.height <= 0) {
        return std::nullopt;
      }
      pixel_bytes = rgb ? 3 : 4;
    } else if (type == "IDAT") {
      // The compressed stream may be split between chunks at any byte, so it is joined before
      // Inflate sees it.
      compressed += data;
    } else if (type == "IEND") {
      break;
    }
  }
  // The zlib stream: a two-byte header ahead of the deflate data.
  if (pixel_bytes == 0 || compressed.size() < 2 || (compressed[0] & 0x0F) != 8) {
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> data = Inflate(std::string_view(compressed).substr(2));
  auto stride = static_cast<std::size_t>(image.width) * pixel_bytes;
  auto rows = static_cast<std::size_t>(image.height);
  // The size has to be tested before Unfilter, which works on raw pointers and relies on rows *
  // (stride + 1) bytes being there.
  if (!data || data->size() < rows * (stride + 1) || !Unfilter(*data, stride, rows, pixel_bytes)) {
    return std::nullopt;
  }
  image.rgb.reserve(rows * static_cast<std::size_t>(image.width) * 3);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint8_t* line = data->data() + row * (stride + 1) + 1;
    // Steps by whole pixels but copies three bytes, which drops the alpha of a four-byte pixel.
    for (std::size_t i = 0; i < stride; i += pixel_bytes) {
      image.rgb.insert(image.rgb.end(), line + i, line + i + 3);
    }
  }
  return image;
}
