#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

/// An in-memory FileSystem for tests: files by their exact name, failures to
/// inject per name and call, and a log of every call made.
class FakeFiles final : public FileSystem {
 public:
  /// Scripted failures of one file's calls; each applies every time.
  struct Faults {
    std::optional<CallResult> open;
    std::optional<CallResult> length;
    std::optional<CallResult> close;
    /// Fails every read that starts at offset `read_from` or later, or would
    /// hand out the byte there.
    std::optional<CallResult> read;
    std::size_t read_from = 0;
  };

  /// Adds or replaces the file `name` with `bytes`.
  void Add(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }

  /// The scripted failures of `name`, to set up.
  Faults& FaultsOf(const std::string& name) { return faults_[name]; }

  /// A file that does not exist opens with this result (file not found).
  CallResult missing = CallResult::System(DosCode::kFileNotFound);

  /// Each call as "Open NAME", "Length", "Read N" or "Close", in order.
  std::vector<std::string> calls;

  /// The names that CopyWouldFollowLink is true for.
  std::set<std::string> linked;

  /// The handles open now.
  std::size_t OpenCount() const { return open_.size(); }

  CallResult Open(std::string_view name, int* handle) override {
    calls.push_back("Open " + std::string(name));
    std::string key(name);
    if (const Faults* f = Find(key); f != nullptr && f->open) {
      return *f->open;
    }
    if (files_.find(key) == files_.end()) {
      return missing;
    }
    *handle = next_handle_++;
    open_[*handle] = Handle{key, 0};
    return CallResult::Ok();
  }

  CallResult Length(int handle, std::uint32_t* length) override {
    calls.emplace_back("Length");
    Handle* h = FindHandle(handle);
    if (h == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    if (const Faults* f = Find(h->name); f != nullptr && f->length) {
      return *f->length;
    }
    h->position = 0;
    *length = static_cast<std::uint32_t>(files_[h->name].size());
    return CallResult::Ok();
  }

  CallResult Read(int handle, std::span<char> buffer, std::size_t* count) override {
    calls.push_back("Read " + std::to_string(buffer.size()));
    Handle* h = FindHandle(handle);
    if (h == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    const std::string& bytes = files_[h->name];
    std::size_t n = std::min(buffer.size(), bytes.size() - std::min(h->position, bytes.size()));
    if (const Faults* f = Find(h->name);
        f != nullptr && f->read &&
        (h->position >= f->read_from || h->position + n > f->read_from)) {
      return *f->read;
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(h->position), n, buffer.begin());
    h->position += n;
    *count = n;
    return CallResult::Ok();
  }

  CallResult Close(int handle) override {
    calls.emplace_back("Close");
    Handle* h = FindHandle(handle);
    if (h == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    std::string name = h->name;
    open_.erase(handle);
    if (const Faults* f = Find(name); f != nullptr && f->close) {
      return *f->close;
    }
    return CallResult::Ok();
  }

  bool CopyWouldFollowLink(std::string_view name) override {
    return linked.contains(std::string(name));
  }

 private:
  struct Handle {
    std::string name;
    std::size_t position;
  };

  const Faults* Find(const std::string& name) const {
    auto it = faults_.find(name);
    return it == faults_.end() ? nullptr : &it->second;
  }

  Handle* FindHandle(int handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  std::map<std::string, std::string> files_;
  std::map<std::string, Faults> faults_;
  std::map<int, Handle> open_;
  int next_handle_ = 3;
};
