#include "platform/descriptors_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int Transfer(int in, int out, bool* reading) {
  std::array<char, 65536> buffer{};
  while (true) {
    ssize_t count = ::read(in, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      *reading = true;
      return errno;
    }
    if (count == 0) {
      return 0;
    }
    if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
      *reading = false;
      return errno;
    }
  }
}

Replacement ReplaceFile(const std::string& target, const std::function<int(int fd)>& fill) {
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  std::filesystem::path directory = std::filesystem::path(target).parent_path();
  std::string temp = (directory.empty() ? std::string(".") : directory.string()) + "/.brim-XXXXXX";
  Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.Get() < 0) {
    return {errno, true};
  }

  int err = fill(out.Get());
  if (err == 0 && ::fchmod(out.Get(), exists ? old.st_mode & 07777 : NewFileMode()) != 0) {
    err = errno;
  }
  if (err == 0 && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only a privileged process can give the file back to its owner; the
    // contents matter more than the owner, so a refusal is no failure.
    static_cast<void>(::fchown(out.Get(), old.st_uid, old.st_gid));
  }
  // The contents reach the disk before the rename: else a crash soon after it
  // could leave the new name on an empty or partly written file.
  if (err == 0 && ::fsync(out.Get()) != 0) {
    err = errno;
  }
  if (err == 0 && ::close(out.Release()) != 0) {
    err = errno;
  }
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
  }
  // The directory is not flushed: that would only make the rename itself
  // last, while a crash before the file system commits it leaves the old file,
  // whole, which is as good. It cost about a tenth of every copy.
  if (err != 0) {
    ::unlink(temp.c_str());
  }
  return {err, false};
}
