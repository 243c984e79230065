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

// Writes the source's contents beside `target` and renames them over it.
// Gives 0, or the status of the failure after saying what failed.
int Replace(int in, std::string_view source, const std::string& target,
            std::string_view destination) {
  bool reading = false;
  Replacement done = ReplaceFile(target, [&](int out) { return Transfer(in, out, &reading); });
  if (done.no_temporary) {
    return FailErrno("Cannot write to the directory of", destination, done.error);
  }
  if (done.error != 0) {
    return reading ? FailErrno("Cannot read", source, done.error)
                   : FailErrno("Cannot write", destination, done.error);
  }
  return 0;
}

}  // namespace

int CopyOneFile(std::string_view source, std::string_view destination,
                const Environment& environment, int out) {
  HostName from = HostFile(source, environment, false);
  if (!from.status.Succeeded()) {
    return Fail(LookupFailure(from.status), source);
  }
  Descriptor in(::open(from.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) {
    return FailErrno("Cannot read", source, errno);
  }
  struct stat from_st {};
  if (::fstat(in.Get(), &from_st) != 0 || S_ISDIR(from_st.st_mode)) {
    return Fail("Cannot copy a directory", source);
  }

  int status = 0;
  if (IsNullDevice(destination)) {
    Descriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (null.Get() < 0) {
      return FailErrno("Cannot write", destination, errno);
    }
    bool reading = false;
    if (int err = Transfer(in.Get(), null.Get(), &reading); err != 0) {
      return reading ? FailErrno("Cannot read", source, err)
                     : FailErrno("Cannot write", destination, err);
    }
  } else {
    HostName to = HostFile(destination, environment, true);
    if (!to.status.Succeeded()) {
      return Fail(LookupFailure(to.status), destination);
    }
    std::string target = to.path;
    struct stat to_st {};
    if (::stat(target.c_str(), &to_st) == 0 && S_ISDIR(to_st.st_mode)) {
      std::string leaf = std::filesystem::path(from.path).filename().string();
      // "./" keeps a relative directory from reading as a drive ("a:b").
      std::string inside = (target.starts_with('/') ? "" : "./") + target + "/" + leaf;
      to = ResolveDosNameToCreate(inside, environment);
      if (!to.status.Succeeded()) {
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
    status = Replace(in.Get(), source, target, destination);
  }
  if (status == 0) {
    WriteAll(out, "        1 file(s) copied.\n");
  }
  return status;
}
