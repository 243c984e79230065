#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

#include "platform/files.h"

/// The whole of an open file, read 128 bytes at a time as the reader asks for
/// it. Fails the running test when a read fails, or when a short block is not
/// the last one (the read after it must give no bytes).
inline std::string ReadWholeFile(FileSystem& files, int handle) {
  std::string all;
  std::array<char, 128> block{};
  while (true) {
    std::size_t count = 0;
    CallResult result = files.Read(handle, block, &count);
    EXPECT_TRUE(result.Succeeded());
    if (!result.Succeeded() || count == 0) {
      return all;
    }
    all.append(block.data(), count);
    if (count < block.size()) {
      EXPECT_TRUE(files.Read(handle, block, &count).Succeeded());
      EXPECT_EQ(count, 0U);
      return all;
    }
  }
}
