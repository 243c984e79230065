#include <windows.h>

#include <algorithm>
#include <map>

#include "dos/read_ahead.h"
#include "platform/files.h"
#include "platform/last_error_win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

CallResult FromLastError() {
  return CallResultFromLastError(GetLastError());
}

class HostFileSystem final : public FileSystem {
 public:
  HostFileSystem() = default;

  ~HostFileSystem() override {
    for (const auto& [handle, file] : open_) {
      CloseHandle(file.host);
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
    // Without backup semantics a directory fails to open with access
    // denied, as on DOS. Others may go on reading and writing the file, and
    // a tosser may rename it, as DOS's compatibility mode lets them; only a
    // program that denies reading keeps the run out (a sharing violation).
    HANDLE host = CreateFileA(std::string(name).c_str(), GENERIC_READ, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (host == INVALID_HANDLE_VALUE) {
      return FromLastError();
    }
    // Only a file on a disk is read: a device (NUL, CON, COM1) or a pipe
    // could stall a read or never end, so each is refused as a directory is.
    if (GetFileType(host) != FILE_TYPE_DISK) {
      CloseHandle(host);
      return CallResult::System(DosCode::kAccessDenied);
    }
    int number = next_handle_++;
    open_[number] = OpenFile{host, ReadAhead{}};
    *handle = number;
    return CallResult::Ok();
  }

  CallResult Length(int handle, std::uint32_t* length) override {
    OpenFile* file = Find(handle);
    if (file == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    LARGE_INTEGER end{};
    if (SetFilePointerEx(file->host, LARGE_INTEGER{}, &end, FILE_END) == 0 ||
        SetFilePointerEx(file->host, LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0) {
      return FromLastError();
    }
    file->ahead.Forget();
    // Lengths are 32-bit, as the reader keeps them.
    *length = static_cast<std::uint32_t>(end.QuadPart);
    return CallResult::Ok();
  }

  CallResult Read(int handle, std::span<char> buffer, std::size_t* count) override {
    OpenFile* file = Find(handle);
    if (file == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    HANDLE host = file->host;
    return file->ahead.Read(buffer, count, [host](std::span<char> into, std::size_t* n) {
      DWORD done = 0;
      auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), MAXDWORD));
      if (ReadFile(host, into.data(), wanted, &done, nullptr) == 0) {
        return FromLastError();
      }
      *n = done;
      return CallResult::Ok();
    });
  }

  CallResult Close(int handle) override {
    OpenFile* file = Find(handle);
    if (file == nullptr) {
      return CallResult::System(DosCode::kInvalidHandle);
    }
    HANDLE host = file->host;
    open_.erase(handle);
    if (CloseHandle(host) == 0) {
      return FromLastError();
    }
    return CallResult::Ok();
  }

  bool CopyWouldFollowLink(std::string_view name) override {
    if (name.find('\0') != std::string_view::npos) {
      return false;
    }
    // The reparse point itself is opened, not what it leads to; attributes
    // alone need no access that a reader holding the file could deny.
    HANDLE host = CreateFileA(std::string(name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (host == INVALID_HANDLE_VALUE) {
      return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool linked =
        GetFileInformationByHandle(host, &info) != 0 &&
        ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks > 1);
    CloseHandle(host);
    return linked;
  }

 private:
  struct OpenFile {
    HANDLE host;
    ReadAhead ahead;
  };

  OpenFile* Find(int handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  std::map<int, OpenFile> open_;
  int next_handle_ = 1;
};

}  // namespace

// Names come as they stand in AREAS.BBS and BSWP.CFG, in the OEM code page
// that DOS wrote them in; the file functions then read them as the same
// characters. Windows' names are blind to case already.
std::unique_ptr<FileSystem> OpenPlatformFileSystem(const Environment& /*environment*/) {
  SetFileApisToOEM();
  return std::make_unique<HostFileSystem>();
}
