#include "platform/spawn_posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignalBase = 128;

// The file actions that install a program's streams; their setup can fail
// for want of memory, which `error` then holds.
class StreamActions {
 public:
  explicit StreamActions(ChildStreams streams) {
    error_ = ::posix_spawn_file_actions_init(&actions_);
    if (error_ != 0) {
      return;
    }
    ready_ = true;
    // A dup2 onto the descriptor itself clears its close-on-exec flag.
    if (streams.in >= 0) {
      error_ = ::posix_spawn_file_actions_adddup2(&actions_, streams.in, STDIN_FILENO);
    }
    if (error_ == 0 && streams.out >= 0) {
      error_ = ::posix_spawn_file_actions_adddup2(&actions_, streams.out, STDOUT_FILENO);
    }
  }
  ~StreamActions() {
    if (ready_) {
      ::posix_spawn_file_actions_destroy(&actions_);
    }
  }
  StreamActions(const StreamActions&) = delete;
  StreamActions& operator=(const StreamActions&) = delete;

  int Error() const { return error_; }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ready_ = false;
  int error_ = 0;
};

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
  StreamActions actions(streams);
  if (actions.Error() != 0) {
    return actions.Error();
  }
  std::vector<char*> argv = SpawnPointers(arguments);
  std::vector<char*> envp = SpawnPointers(environment);
  bool kept = streams.in < 0 && streams.out < 0;
  return ::posix_spawn(pid, program.c_str(), kept ? nullptr : actions.Get(), nullptr, argv.data(),
                       envp.data());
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
