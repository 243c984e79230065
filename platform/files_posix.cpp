#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "dos/dos_names.h"
#include "dos/read_ahead.h"
#include "platform/errno_posix.h"
#include "platform/files.h"
#include "platform/open_beneath_posix.h"

namespace {

CallResult FromErrno() {
  return CallResultFromErrno(errno);
}

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(Environment environment) : environment_(std::move(environment)) {}

  ~HostFileSystem() override {
    for (const auto& [fd, ahead] : open_) {
      ::close(fd);
    }
  }

  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  CallResult Open(std::string_view name, int* handle) override {
    HostName host = ResolveDosName(name, environment_);
    if (!host.status.Succeeded()) {
      return host.status;
    }
    // Without O_NONBLOCK a FIFO with no writer would hold the open, and so
    // the whole run, for good; O_NOCTTY keeps a terminal named here from
    // becoming the run's controlling terminal. The file is opened beneath its
    // drive's directory, so that a link swapped in since the lookup cannot
    // lead the open out of it.
    int fd = OpenBeneath(host.root, host.path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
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
    open_[fd] = ReadAhead{};
    *handle = fd;
    return CallResult::Ok();
  }

  CallResult Length(int handle, std::uint32_t* length) override {
    ReadAhead* ahead = Find(handle);
    if (ahead == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    off_t end = ::lseek(handle, 0, SEEK_END);
    if (end < 0) {
      return FromErrno();
    }
    if (::lseek(handle, 0, SEEK_SET) < 0) {
      return FromErrno();
    }
    ahead->Forget();
    // Lengths are 32-bit, as the reader keeps them.
    *length = static_cast<std::uint32_t>(end);
    return CallResult::Ok();
  }

  CallResult Read(int handle, std::span<char> buffer, std::size_t* count) override {
    ReadAhead* ahead = Find(handle);
    if (ahead == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    return ahead->Read(buffer, count, [handle](std::span<char> into, std::size_t* n) {
      ssize_t done = -1;
      do {
        done = ::read(handle, into.data(), into.size());
      } while (done < 0 && errno == EINTR);
      if (done < 0) {
        return FromErrno();
      }
      *n = static_cast<std::size_t>(done);
      return CallResult::Ok();
    });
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

  bool CopyWouldFollowLink(std::string_view /*name*/) override { return false; }

 private:
  ReadAhead* Find(int handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  Environment environment_;
  std::map<int, ReadAhead> open_;
};

}  // namespace

std::unique_ptr<FileSystem> OpenPlatformFileSystem(const Environment& environment) {
  return std::make_unique<HostFileSystem>(environment);
}
