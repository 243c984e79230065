#include "platform/descriptors_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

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

int MakeTemporaryFile(const std::string& directory, std::string* path) {
  *path = directory + "/.brimcmd-XXXXXX";
  return ::mkostemp(path->data(), O_CLOEXEC);
}
