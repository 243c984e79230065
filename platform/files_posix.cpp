#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errno_posix.h"
#include "platform/files.h"

namespace {

// The reader asks for 128 bytes at a time; the host is asked for this much at
// once, so a long area list costs a few system calls instead of thousands.
constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

CallResult FromErrno() {
  return CallResultFromErrno(errno);
}

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(Environment environment) : environment_(std::move(environment)) {}

  ~HostFileSystem() override {
    for (const auto& [fd, chunk] : open_) {
      ::close(fd);
    }
  }

  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  CallResult Open(std::string_view name, int* handle) override {
    // The host would cut the name at a NUL byte and so open another file
    // than the one named.
    if (name.find('\0') != std::string_view::npos) {
      return CallResult::System(DosCode::kFileNotFound);
    }
    HostName host = ResolveDosName(name, environment_);
    if (!host.status.Succeeded()) {
      return host.status;
    }
    // Without O_NONBLOCK a FIFO with no writer would hold the open, and so
    // the whole run, for good; O_NOCTTY keeps a terminal named here from
    // becoming the run's controlling terminal.
    int fd = -1;
    do {
      fd = ::open(host.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      return FromErrno();
    }
    // Only a plain file is read. A directory opens for reading here but never
    // on DOS; a FIFO, a socket or a device could stall a read or never end,
    // so each is refused as DOS refuses a directory: access denied. The check
    // is made on what was opened, so a name swapped after the lookup changes
    // nothing. On a plain file O_NONBLOCK has no effect on reads.
    struct stat st {};
    CallResult refused = ::fstat(fd, &st) != 0  ? FromErrno()
                         : !S_ISREG(st.st_mode) ? CallResult::System(DosCode::kAccessDenied)
                                                : CallResult::Ok();
    if (!refused.Succeeded()) {
      ::close(fd);
      return refused;
    }
    open_[fd] = Chunk{};
    *handle = fd;
    return CallResult::Ok();
  }

  CallResult Length(int handle, std::uint32_t* length) override {
    Chunk* chunk = Find(handle);
    if (chunk == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    off_t end = ::lseek(handle, 0, SEEK_END);
    if (end < 0) {
      return FromErrno();
    }
    if (::lseek(handle, 0, SEEK_SET) < 0) {
      return FromErrno();
    }
    *chunk = Chunk{};
    // Lengths are 32-bit, as the reader keeps them.
    *length = static_cast<std::uint32_t>(end);
    return CallResult::Ok();
  }

  CallResult Read(int handle, std::span<char> buffer, std::size_t* count) override {
    Chunk* chunk = Find(handle);
    if (chunk == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    while (chunk->data.size() - chunk->begin < buffer.size() && !chunk->at_end) {
      CallResult more = ReadAhead(handle, *chunk, buffer.size());
      // A fault further on waits until its bytes are asked for, as it would
      // with one host read per block.
      if (!more.Succeeded() && chunk->data.size() - chunk->begin < buffer.size()) {
        return more;
      }
      if (!more.Succeeded()) {
        break;
      }
    }
    std::size_t n = std::min(buffer.size(), chunk->data.size() - chunk->begin);
    std::copy_n(chunk->data.begin() + static_cast<std::ptrdiff_t>(chunk->begin), n, buffer.begin());
    chunk->begin += n;
    *count = n;
    return CallResult::Ok();
  }

  CallResult Close(int handle) override {
    if (open_.erase(handle) == 0) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    if (::close(handle) != 0 && errno != EINTR) {
      return FromErrno();
    }
    return CallResult::Ok();
  }

 private:
  // Bytes read from the host ahead of the reader: data[begin..] is still to
  // be handed out; at_end once the host reported the end of the file.
  struct Chunk {
    std::vector<char> data;
    std::size_t begin = 0;
    bool at_end = false;
  };

  Chunk* Find(int handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  // Tops the chunk up from the host. Bytes the host has given stay in the
  // chunk even when a later host read fails, so a failed read loses nothing
  // and a short result only ever means the end of the file.
  static CallResult ReadAhead(int fd, Chunk& chunk, std::size_t wanted) {
    chunk.data.erase(chunk.data.begin(),
                     chunk.data.begin() + static_cast<std::ptrdiff_t>(chunk.begin));
    chunk.begin = 0;
    std::size_t filled = chunk.data.size();
    chunk.data.resize(std::max(kChunkSize, wanted));
    CallResult result = CallResult::Ok();
    while (filled < chunk.data.size()) {
      ssize_t n = ::read(fd, chunk.data.data() + filled, chunk.data.size() - filled);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0) {
        result = FromErrno();
        break;
      }
      if (n == 0) {
        chunk.at_end = true;
        break;
      }
      filled += static_cast<std::size_t>(n);
    }
    chunk.data.resize(filled);
    return result;
  }

  Environment environment_;
  std::map<int, Chunk> open_;
};

}  // namespace

std::unique_ptr<FileSystem> OpenHostFileSystem(const Environment& environment) {
  return std::make_unique<HostFileSystem>(environment);
}
