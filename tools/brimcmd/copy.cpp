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

// Writes the source's contents beside `target` and puts them in its place.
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

// Opens the source for reading. Only a plain file is copied, or the null
// device, which gives nothing: a FIFO would hold the copy until a writer
// came, and a device such as /dev/zero would fill the disk. Opened without
// waiting, then judged by what was opened. Gives the descriptor, or -1 after
// saying why.
int OpenSource(std::string_view source, const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    FailErrno("Cannot read", source, errno);
    return -1;
  }
  Descriptor in(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    FailErrno("Cannot read", source, errno);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail("Cannot copy a directory", source);
    return -1;
  }
  if (!S_ISREG(st.st_mode) && !IsNullDevice(source)) {
    Fail("Cannot copy what is not a file", source);
    return -1;
  }
  // Reads block again: a plain file never waits, and the null device ends.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return in.Release();
}

}  // namespace

int CopyOneFile(std::string_view source, std::string_view destination, Session& session, int out) {
  const Environment& environment = session.environment;
  std::vector<CaseChoice>* choices = CaseChoicesOf(session.trace);
  HostName from = HostFile(source, environment, false, choices);
  if (!from.status.Succeeded()) {
    return Fail(LookupFailure(from.status), source);
  }
  TraceWord(session.trace, from.path);
  Descriptor in(OpenSource(source, from.path));
  if (in.Get() < 0) {
    return kCommandFailed;
  }

  int status = 0;
  if (IsNullDevice(destination)) {
    TraceWord(session.trace, "/dev/null");
    if (session.dry_run) {
      return 0;
    }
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
    HostName to = HostFile(destination, environment, true, choices);
    if (!to.status.Succeeded()) {
      return Fail(LookupFailure(to.status), destination);
    }
    // The destination itself is looked at, never what a link there leads to:
    // a link is replaced by the new file like any other name, so no link
    // planted in an area can make the copy write outside it. Only a name that
    // says it is a directory ("C:", "C:\", "C:\MSGS\") follows a link there.
    std::string target = to.path;
    struct stat to_st {};
    bool directory_form =
        IsDriveAlone(destination) || destination.ends_with('\\') || destination.ends_with('/');
    int found = directory_form ? ::stat(target.c_str(), &to_st) : ::lstat(target.c_str(), &to_st);
    if (found == 0 && S_ISDIR(to_st.st_mode)) {
      // The file's place in the directory is looked up as a DOS name too, so
      // that a link there is followed only into a drive.
      std::string inside(destination);
      if (!directory_form) {
        inside += '\\';
      }
      inside += std::filesystem::path(from.path).filename().string();
      to = ResolveDosNameToCreate(inside, environment, choices);
      if (!to.status.Succeeded()) {
        return Fail(LookupFailure(to.status), destination);
      }
      target = to.path;
    }
    if (::lstat(target.c_str(), &to_st) == 0 && !S_ISLNK(to_st.st_mode)) {
      if (!S_ISREG(to_st.st_mode)) {
        return Fail("Cannot replace what is not a file", destination);
      }
      struct stat from_st {};
      if (::fstat(in.Get(), &from_st) == 0 && to_st.st_dev == from_st.st_dev &&
          to_st.st_ino == from_st.st_ino) {
        return Fail("File cannot be copied onto itself", destination);
      }
      // A read-only file is kept, as DOS keeps it. Without any write bit it
      // is read-only also for root, whom the kernel would let write it.
      if ((to_st.st_mode & 0222) == 0 ||
          ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail("Access denied", destination);
      }
    }
    TraceWord(session.trace, target);
    if (session.dry_run) {
      return 0;
    }
    status = Replace(in.Get(), source, target, destination);
  }
  if (status == 0) {
    WriteAll(out, "        1 file(s) copied.\n");
  }
  return status;
}
