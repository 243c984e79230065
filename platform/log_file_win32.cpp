#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/log_file.h"

namespace {

HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

std::optional<LogFile> LogFile::Open(const std::string& path, std::string* why) {
  // Append access alone makes every write land at the end, whoever else
  // writes; opening the reparse point itself keeps a link from being
  // followed, and the checks below then refuse it.
  HANDLE handle = CreateFileA(
      path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *why = "cannot be opened (Windows error " + std::to_string(GetLastError()) + ")";
    return std::nullopt;
  }
  LogFile log(reinterpret_cast<std::intptr_t>(handle));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    *why = "is not a regular file";
    return std::nullopt;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *why = "is a symbolic link";
    return std::nullopt;
  }
  return log;
}

LogFile::LogFile(LogFile&& other) noexcept
    : handle_(std::exchange(other.handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))) {
}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE));
  }
  return *this;
}

LogFile::~LogFile() {
  Close();
}

void LogFile::Close() {
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) {
    CloseHandle(AsHandle(handle_));
    handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
  }
}

bool LogFile::Append(std::string_view line, int* error) const {
  DWORD written = 0;
  bool wrote =
      WriteFile(AsHandle(handle_), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (wrote && written == line.size()) {
    return true;
  }
  // A write that falls short, like a full disk, had no more room; any other
  // failure is the device's.
  if (error != nullptr) {
    *error = !wrote && GetLastError() != ERROR_DISK_FULL ? EIO : ENOSPC;
  }
  return false;
}
