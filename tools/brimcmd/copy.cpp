#include "tools/brimcmd/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/descriptors_posix.h"
#include "tools/brimcmd/names.h"
#include "tools/brimcmd/output.h"

namespace {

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
  std::filesystem::path directory = std::filesystem::path(target).parent_path();
  std::string temp;
  Descriptor out(MakeTemporaryFile(directory.empty() ? "." : directory.string(), &temp));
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
    if (null.get() < 0) {
      return FailErrno("Cannot write", destination, errno);
    }
    bool reading = false;
    if (int err = Transfer(in.get(), null.get(), &reading); err != 0) {
      return reading ? FailErrno("Cannot read", source, err)
                     : FailErrno("Cannot write", destination, err);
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
