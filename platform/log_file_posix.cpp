#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/log_file.h"

std::optional<LogFile> LogFile::Open(const std::string& path, std::string* why) {
  // O_NOFOLLOW refuses a link at the name, dangling ones too, so a log never
  // appends to what a link leads to; O_NONBLOCK makes a FIFO without a
  // reader fail at once instead of holding the run up until one comes.
  int fd =
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
    return std::nullopt;
  }
  LogFile log(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    *why = S_ISDIR(status.st_mode) ? "is a directory" : "is not a regular file";
    return std::nullopt;
  }
  return log;
}

LogFile::LogFile(LogFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

LogFile::~LogFile() {
  Close();
}

void LogFile::Close() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
}

bool LogFile::Append(std::string_view line, int* error) const {
  ssize_t written;
  do {
    written = ::write(static_cast<int>(handle_), line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written >= 0 && static_cast<std::size_t>(written) == line.size()) {
    return true;
  }
  // A write that falls short sets no errno: the file had no more room.
  if (error != nullptr) {
    *error = written < 0 ? errno : ENOSPC;
  }
  return false;
}
