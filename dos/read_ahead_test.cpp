#include "dos/read_ahead.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// A host file in memory that hands out at most `most` bytes per read and fails
// every read that starts at `fail_at`.
struct HostFile {
  std::string bytes;
  std::size_t most = 1 << 20;
  std::size_t fail_at = std::string::npos;
  std::size_t position = 0;
  int reads = 0;

  ReadAhead::HostRead Reader() {
    return [this](std::span<char> into, std::size_t* count) {
      ++reads;
      if (position == fail_at) {
        return CallResult::Device(DeviceCode::kReadFault);
      }
      // A read gives the bytes before a fault; the next one meets it.
      std::size_t end = fail_at != std::string::npos && fail_at > position ? fail_at : bytes.size();
      std::size_t n = std::min({into.size(), most, end - position});
      bytes.copy(into.data(), n, position);
      position += n;
      *count = n;
      return CallResult::Ok();
    };
  }
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  }
  return bytes;
}

// Reads blocks of 128 until a short one or a failure; `failures` counts the
// failed reads, after which it goes on reading.
std::string ReadBlocks(ReadAhead& ahead, HostFile& host, int* failures, bool* short_then_empty) {
  std::string all;
  std::array<char, 128> block{};
  ReadAhead::HostRead reader = host.Reader();
  for (int guard = 0; guard < 100000; ++guard) {
    std::size_t count = 999;
    CallResult result = ahead.Read(block, &count, reader);
    if (!result.Succeeded()) {
      ++*failures;
      continue;
    }
    all.append(block.data(), count);
    if (count < block.size()) {
      ahead.Read(block, &count, reader);
      *short_then_empty = count == 0;
      break;
    }
  }
  return all;
}

TEST(ReadAheadTest, HandsOutEveryByteInBlocksFromFewHostReads) {
  struct Case {
    std::size_t size;
    std::size_t most;
  };
  for (Case c : {Case{0, 1 << 20}, Case{128, 1 << 20}, Case{300000, 1 << 20}, Case{5000, 1000},
                 Case{65536 + 1, 1 << 20}}) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.most << " per host read");
    HostFile host{Pattern(c.size), c.most};
    ReadAhead ahead;
    int failures = 0;
    bool short_then_empty = false;
    EXPECT_TRUE(ReadBlocks(ahead, host, &failures, &short_then_empty) == host.bytes);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(short_then_empty);
    // A host that gives whole chunks is asked about once per 64 KB.
    if (c.most > 65536) {
      EXPECT_LE(host.reads, static_cast<int>(c.size / 65536) + 2);
    }
  }
}

TEST(ReadAheadTest, AFaultWaitsForItsBytesAndLosesNothing) {
  for (std::size_t fail_at :
       {std::size_t{0}, std::size_t{300}, std::size_t{65536}, std::size_t{70000}}) {
    SCOPED_TRACE(fail_at);
    HostFile host{Pattern(100000)};
    host.fail_at = fail_at;
    ReadAhead ahead;
    std::array<char, 128> block{};
    ReadAhead::HostRead reader = host.Reader();
    std::string before;
    std::size_t count = 0;
    // Every whole block before the fault comes through.
    while (before.size() + block.size() <= fail_at) {
      ASSERT_TRUE(ahead.Read(block, &count, reader).Succeeded());
      ASSERT_EQ(count, block.size());
      before.append(block.data(), count);
    }
    // The block that reaches the fault fails, also when asked again...
    EXPECT_FALSE(ahead.Read(block, &count, reader).Succeeded());
    EXPECT_FALSE(ahead.Read(block, &count, reader).Succeeded());
    // ...and once the fault is gone, reading on gives the rest with no byte
    // dropped or repeated.
    host.fail_at = std::string::npos;
    int failures = 0;
    bool short_then_empty = false;
    EXPECT_TRUE(before + ReadBlocks(ahead, host, &failures, &short_then_empty) == host.bytes);
    EXPECT_EQ(failures, 0);
  }
}

TEST(ReadAheadTest, ForgetStartsAfreshFromTheHost) {
  HostFile host{Pattern(1000)};
  ReadAhead ahead;
  std::array<char, 128> block{};
  std::size_t count = 0;
  ReadAhead::HostRead reader = host.Reader();
  ASSERT_TRUE(ahead.Read(block, &count, reader).Succeeded());
  host.position = 0;
  ahead.Forget();
  int failures = 0;
  bool short_then_empty = false;
  EXPECT_TRUE(ReadBlocks(ahead, host, &failures, &short_then_empty) == host.bytes);
}

}  // namespace
