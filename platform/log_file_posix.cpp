#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/log_file.h"

namespace {

// Why what is not a regular file is refused.
const char* NotAFile(mode_t mode) {
  if (S_ISLNK(mode)) {
    return "is a symbolic link";
  }
  return S_ISDIR(mode) ? "is a directory" : "is not a regular file";
}

}  // namespace

std::optional<LogFile> LogFile::Open(const std::string& path, std::string* why) {
  // What stands at the name is refused before it is opened: opening a
  // device may act on it (a tape rewinds, a terminal answers), and opening a
  // FIFO tells its reader a writer came.
  struct stat found {};
  bool existed = ::lstat(path.c_str(), &found) == 0;
  if (!existed && errno != ENOENT) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  if (existed && !S_ISREG(found.st_mode)) {
    *why = NotAFile(found.st_mode);
    return std::nullopt;
  }
  // Something may take the name between the look and the open. O_NOFOLLOW
  // refuses a link, dangling ones too, so a log never appends to what a link
  // leads to; O_NONBLOCK makes a FIFO without a reader fail at once instead
  // of holding the run up until one comes; the checks after the open refuse
  // the rest.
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
    *why = NotAFile(status.st_mode);
    return std::nullopt;
  }
  if (existed && (status.st_dev != found.st_dev || status.st_ino != found.st_ino)) {
    *why = "was replaced while it was opened";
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
