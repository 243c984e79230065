#include "tools/brimcmd/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "tools/brimcmd/names.h"
#include "tools/brimcmd/output.h"

namespace {

constexpr int kFailed = 1;

int Fail(std::string_view message, std::string_view name) {
  Complain(message, name);
  return kFailed;
}

int FailErrno(std::string_view what, std::string_view name, int err) {
  Complain(std::string(what) + " " + std::string(name) + ": " + std::strerror(err));
  return kFailed;
}

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Copies everything from `in` to `out`; 0, or the errno of the failed read
// (`*reading` set) or write.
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

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the source's contents beside `target` and renames them over it.
// Gives 0, or the status of the failure after saying what failed.
int Replace(int in, std::string_view source, const std::string& target,
            std::string_view destination) {
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  std::string directory = std::filesystem::path(target).parent_path().string();
  if (directory.empty()) {
    directory = ".";
  }
  std::string temp = directory + "/.brimcmd-XXXXXX";
  Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) {
    return FailErrno("Cannot write to the directory of", destination, errno);
  }

  bool reading = false;
  int err = Transfer(in, out.get(), &reading);
  if (err == 0 && ::fchmod(out.get(), exists ? old.st_mode & 07777 : NewFileMode()) != 0) {
    err = errno;
  }
  if (err == 0 && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only a privileged copy can give the file back to its owner; the
    // contents matter more than the owner, so a refusal is no failure.
    static_cast<void>(::fchown(out.get(), old.st_uid, old.st_gid));
  }
  // The contents reach the disk before the rename: else a crash soon after it
  // could leave the new name on an empty or partly written file.
  if (err == 0 && ::fsync(out.get()) != 0) {
    err = errno;
  }
  if (err == 0 && ::close(out.Release()) != 0) {
    err = errno;
  }
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::unlink(temp.c_str());
    return reading ? FailErrno("Cannot read", source, err)
                   : FailErrno("Cannot write", destination, err);
  }
  // The directory is not flushed: that would only make the rename itself
  // last, while a crash before the file system commits it leaves the old file,
  // whole, which is as good. It cost about a tenth of every copy.
  return 0;
}

}  // namespace

int CopyOneFile(std::string_view source, std::string_view destination,
                const Environment& environment, int out) {
  HostName from = HostFile(source, environment, false);
  if (!from.status.ok()) {
    return Fail(LookupFailure(from.status), source);
  }
  Descriptor in(::open(from.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    return FailErrno("Cannot read", source, errno);
  }
  struct stat from_st {};
  if (::fstat(in.get(), &from_st) != 0 || S_ISDIR(from_st.st_mode)) {
    return Fail("Cannot copy a directory", source);
  }

  int status = 0;
  if (IsNullDevice(destination)) {
    Descriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    bool reading = false;
    if (int err = Transfer(in.get(), null.get(), &reading); err != 0) {
      return FailErrno("Cannot read", source, err);
    }
  } else {
    HostName to = HostFile(destination, environment, true);
    if (!to.status.ok()) {
      return Fail(LookupFailure(to.status), destination);
    }
    std::string target = to.path;
    struct stat to_st {};
    if (::stat(target.c_str(), &to_st) == 0 && S_ISDIR(to_st.st_mode)) {
      std::string leaf = std::filesystem::path(from.path).filename().string();
      // "./" keeps a relative directory from reading as a drive ("a:b").
      std::string inside = (target.starts_with('/') ? "" : "./") + target + "/" + leaf;
      to = ResolveDosNameToCreate(inside, environment);
      if (!to.status.ok()) {
        return Fail(LookupFailure(to.status), destination);
      }
      target = to.path;
    }
    if (::stat(target.c_str(), &to_st) == 0) {
      if (!S_ISREG(to_st.st_mode)) {
        return Fail("Cannot replace what is not a file", destination);
      }
      if (to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino) {
        return Fail("File cannot be copied onto itself", destination);
      }
      // A link stays a link: the file it leads to is the one replaced.
      std::error_code error;
      std::filesystem::path real = std::filesystem::canonical(target, error);
      if (!error) {
        target = real.string();
      }
    }
    status = Replace(in.get(), source, target, destination);
  }
  if (status == 0) {
    WriteAll(out, "        1 file(s) copied.\n");
  }
  return status;
}
