/*
 * Forks a child that mounts an empty tmpfs over /dev in a mount namespace of its own, runs a
 * callback there and hands the outcome back through its exit status alone; a helper describes /dev
 * entries as text.
 */
#include "e2e/private_dev.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child's exit statuses.
constexpr int kBodyDone = 0;
constexpr int kBodyFailed = 1;
constexpr int kNoNamespace = 2;

}  // namespace

PrivateDevRun RunWithPrivateDev(const std::function<bool()>& body) {
  // fork copies the memory too, so what body changes in variables stays in the child.
  pid_t pid = ::fork();
  if (pid == 0) {
    // Mounts made here must not spread back to the machine's namespace.
    bool private_dev = ::unshare(CLONE_NEWNS) == 0 &&
                       ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       ::mount("none", "/dev", "tmpfs", 0, nullptr) == 0;
    ::_exit(!private_dev ? kNoNamespace : body() ? kBodyDone : kBodyFailed);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return PrivateDevRun::kFailed;
  }
  switch (WEXITSTATUS(status)) {
    case kBodyDone:
      return PrivateDevRun::kDone;
    case kNoNamespace:
      return PrivateDevRun::kUnavailable;
    default:
      return PrivateDevRun::kFailed;
  }
}

std::string DevKinds(std::initializer_list<const char*> names) {
  std::string kinds;
  for (const char* name : names) {
    struct stat st {};
    char kind = '-';
    // lstat does not follow links, so a link reads as l even when its target is missing.
    if (::lstat(("/dev/" + std::string(name)).c_str(), &st) == 0) {
      kind = S_ISCHR(st.st_mode)    ? 'c'
             : S_ISFIFO(st.st_mode) ? 'p'
             : S_ISLNK(st.st_mode)  ? 'l'
                                    : '-';
    }
    kinds += std::string(name) + ":" + kind + " ";
  }
  return kinds;
}
