#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/call_result.h"

/// Serves the reader's small blocks of one open file from bytes read from the
/// host ahead of it, so that a long area list costs a few host reads instead
/// of thousands.
class ReadAhead {
 public:
  /// Reads up to `buffer.size()` bytes from the host file's current position
  /// into `buffer`; `*count` is how many were read, 0 only at the file's end.
  using HostRead = std::function<CallResult(std::span<char> buffer, std::size_t* count)>;

  /// Fills `buffer` with the file's next bytes, reading from the host through
  /// `host_read` when those read ahead do not suffice; `*count` is how many,
  /// fewer than asked for only at the file's end. A host failure is reported
  /// only once the bytes before it are used up, as with one host read per
  /// block; the bytes the host gave before failing are kept.
  CallResult Read(std::span<char> buffer, std::size_t* count, const HostRead& host_read);

  /// Forgets the bytes read ahead, after the host file was moved.
  void Forget();

 private:
  // Tops the bytes read ahead up from the host to a chunk's worth.
  CallResult Refill(std::size_t wanted, const HostRead& host_read);

  // data_[begin_..] is still to be handed out; at_end_ once the host reported
  // the end of the file.
  std::vector<char> data_;
  std::size_t begin_ = 0;
  bool at_end_ = false;
};
