/*
 * Starts a program with its output and error streams on two pipes, gathers both until they close,
 * then reaps the child and returns texts and exit status. When a pipe cannot be made or the
 * program not started, the result keeps its default exit code.
 */
#include "e2e/run_tool.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

ToolRun RunTool(const std::vector<std::string>& argv) {
  ToolRun run;
  int out[2];
  int err[2];
  if (pipe(out) != 0) {
    return run;
  }
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  // The actions run in the order added, so both dup2 calls come before the originals are closed.
  for (int fd : {out[0], out[1], err[0], err[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));  // NOLINT: exec does not write them
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, read would never report the end of the stream.
  close(out[1]);
  close(err[1]);

  // Both pipes at once: a tool that fills one while the other is read
  // would wait for ever.
  std::array<pollfd, 2> pipes = {pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> texts = {&run.standard_output, &run.standard_error};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (poll(pipes.data(), pipes.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    for (std::size_t i = 0; i < pipes.size(); ++i) {
      // Any event leads to a read, since a hang-up without data must still yield the 0 that closes
      // the pipe.
      if (pipes[i].fd < 0 || pipes[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(pipes[i].fd);
        // poll skips negative descriptors, so the array keeps its places and texts still matches.
        pipes[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& p : pipes) {
    if (p.fd >= 0) {
      close(p.fd);
    }
  }
  if (spawned == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}
