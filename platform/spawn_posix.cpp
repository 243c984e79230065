#include "platform/spawn_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignalBase = 128;

// Makes `fd` the descriptor `target` for a program about to replace this
// process; a descriptor that already is `target` loses its close-on-exec flag.
bool InstallStream(int fd, int target) {
  if (fd < 0) {
    return true;
  }
  if (fd == target) {
    int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
  }
  return ::dup2(fd, target) == target;
}

}  // namespace

std::vector<char*> SpawnPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

int SpawnProgram(const std::string& program, std::vector<std::string> arguments,
                 std::vector<std::string> environment, ChildStreams streams, pid_t* pid) {
  std::vector<char*> argv = SpawnPointers(arguments);
  std::vector<char*> envp = SpawnPointers(environment);
  // Until it has started the program, the child runs in this process's memory
  // and may make only system calls: everything it needs is made before, and
  // it leaves the reason it could not start in `start_error`. It resets no
  // signal's handler, as posix_spawn does with one call for each: the caller
  // has withdrawn its own, and exec puts the default action back for any
  // other that is caught. The signal mask passes on as it is.
  volatile int start_error = 0;
  // NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.vfork): posix_spawn is what costs
  pid_t child = ::vfork();
  if (child == 0) {
    // NOLINTNEXTLINE(clang-analyzer-unix.Vfork): it makes system calls alone
    if (InstallStream(streams.in, STDIN_FILENO) && InstallStream(streams.out, STDOUT_FILENO)) {
      ::execve(program.c_str(), argv.data(), envp.data());
    }
    start_error = errno;
    ::_exit(127);
  }
  if (child < 0) {
    return errno;
  }
  if (start_error != 0) {
    WaitForChild(child);
    return start_error;
  }
  *pid = child;
  return 0;
}

int ExecProgram(const std::string& program, std::vector<std::string> arguments,
                std::vector<std::string> environment, ChildStreams streams) {
  std::vector<char*> argv = SpawnPointers(arguments);
  std::vector<char*> envp = SpawnPointers(environment);
  if (!InstallStream(streams.in, STDIN_FILENO) || !InstallStream(streams.out, STDOUT_FILENO)) {
    return errno;
  }
  ::execve(program.c_str(), argv.data(), envp.data());
  return errno;
}

pid_t ForkChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(body());
  }
  return pid;
}

bool MakePipe(int (&ends)[2]) {
  return ::pipe2(ends, O_CLOEXEC) == 0;
}

int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  if (WIFSIGNALED(status)) {
    return kSignalBase + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}
