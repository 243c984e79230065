/*
 * Builds a made-up area list line by line from a pseudo-random sequence with a fixed seed.
 * WriteAreasFile owns the one Sequence and hands it by reference down to the helpers, so each draw
 * moves the same state and one draw more or less changes the text that follows. The count of lines
 * so far serves as the number in paths and tags, which keeps them distinct from line to line.
 */
#include "bench/areas_file.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// A fixed sequence, so that a file of a given size is the same on every run.
class Sequence {
 public:
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The upper 31 bits are taken because the low bits of a generator of this kind repeat after
    // short periods. `below` must not be 0.
    return static_cast<std::uint32_t>(state_ >> 33) % below;
  }

 private:
  std::uint64_t state_ = 42;
};

constexpr std::array<std::string_view, 8> kGroups = {"TECH",  "NET",   "FIDO", "ECHO",
                                                     "LOCAL", "SALES", "HAM",  "GAMES"};
constexpr std::array<std::string_view, 6> kComments = {
    "; Echo areas of the zone backbone, updated every week by the hub",
    "; Local areas follow",
    ";",
    "; Tags must match the ones the uplink sends, or the tosser drops the mail",
    "; -------------------------------------------------------------",
    "; Netmail goes first",
};

// With its blank a node number takes at least 8 characters, as in " 1:100/0", so the 40 asked for
// a long line make at least 320.
std::string NodeNumbers(Sequence& sequence, std::uint32_t count) {
  std::string numbers;
  for (std::uint32_t i = 0; i < count; ++i) {
    numbers += ' ';
    numbers += std::to_string(1 + sequence.Next(4)) + ':' +
               std::to_string(100 + sequence.Next(900)) + '/' + std::to_string(sequence.Next(300));
  }
  return numbers;
}

std::string AreaPath(Sequence& sequence, std::uint64_t number) {
  char drive = sequence.Next(4) == 0 ? 'D' : 'C';
  std::string_view group = kGroups[sequence.Next(kGroups.size())];
  return std::string(1, drive) + ":\\MSGS\\" + std::string(group) + "\\A" + std::to_string(number);
}

std::string Tag(Sequence& sequence, std::uint64_t number) {
  return std::string(kGroups[sequence.Next(kGroups.size())]) + ".AREA" + std::to_string(number);
}

std::string Line(Sequence& sequence, std::uint64_t number) {
  // One draw from 0 to 99 picks the kind, and the limits are running sums of the shares: 70 in 100
  // plain area lines, 5 with a tab, 10 comments, 3 empty, 5 quoted, 5 with commas and 2 long.
  std::uint32_t kind = sequence.Next(100);
  if (kind < 70) {
    return AreaPath(sequence, number) + ' ' + Tag(sequence, number) +
           NodeNumbers(sequence, 1 + sequence.Next(4));
  }
  if (kind < 75) {
    // Path and tag apart by a tab, node numbers after a blank.
    return AreaPath(sequence, number) + '\t' + Tag(sequence, number) +
           NodeNumbers(sequence, 1 + sequence.Next(3));
  }
  if (kind < 85) {
    return std::string(kComments[sequence.Next(kComments.size())]);
  }
  if (kind < 88) {
    return "";
  }
  if (kind < 93) {
    return '"' + AreaPath(sequence, number) + ' ' + Tag(sequence, number) + ", kept quoted\"" +
           NodeNumbers(sequence, 1);
  }
  if (kind < 98) {
    return AreaPath(sequence, number) + ' ' + Tag(sequence, number) + ",1:234/5,1:234/6";
  }
  // A long routing line: read as items of 255 characters.
  return AreaPath(sequence, number) + ' ' + Tag(sequence, number) + NodeNumbers(sequence, 40);
}

}  // namespace

std::uint64_t WriteAreasFile(std::ostream& out, std::uint64_t bytes) {
  Sequence sequence;
  std::uint64_t written = 0;
  std::uint64_t lines = 0;
  auto put = [&](const std::string& line) {
    out << line << "\r\n";
    // The 2 stands for CR and LF. The sum grows even when the stream has failed, so the loop below
    // ends in any case and a failure shows only in the stream's state.
    written += line.size() + 2;
    ++lines;
  };
  put("The Harbour BBS, node 1:234/5");
  // The size is tested between lines, so the last line may run past `bytes`; with 0 the
  // description stands alone.
  while (written < bytes) {
    put(Line(sequence, lines));
  }
  return lines;
}
