#include "dos/read_ahead.h"

#include <algorithm>

namespace {

// The reader asks for 128 bytes at a time; the host is asked for this much.
constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

}  // namespace

CallResult ReadAhead::Read(std::span<char> buffer, std::size_t* count, const HostRead& host_read) {
  while (data_.size() - begin_ < buffer.size() && !at_end_) {
    CallResult more = Refill(buffer.size(), host_read);
    // A fault further on waits until its bytes are asked for.
    if (!more.Succeeded() && data_.size() - begin_ < buffer.size()) {
      return more;
    }
    if (!more.Succeeded()) {
      break;
    }
  }
  std::size_t n = std::min(buffer.size(), data_.size() - begin_);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(begin_), n, buffer.begin());
  begin_ += n;
  *count = n;
  return CallResult::Ok();
}

void ReadAhead::Forget() {
  data_.clear();
  begin_ = 0;
  at_end_ = false;
}

// Bytes the host has given stay even when a later host read fails, so a
// failed read loses nothing and a short result only ever means the end.
CallResult ReadAhead::Refill(std::size_t wanted, const HostRead& host_read) {
  data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(begin_));
  begin_ = 0;
  std::size_t filled = data_.size();
  data_.resize(std::max(kChunkSize, wanted));
  CallResult result = CallResult::Ok();
  while (filled < data_.size()) {
    std::size_t n = 0;
    result = host_read(std::span<char>(data_).subspan(filled), &n);
    if (!result.Succeeded()) {
      break;
    }
    if (n == 0) {
      at_end_ = true;
      break;
    }
    filled += n;
  }
  data_.resize(filled);
  return result;
}
