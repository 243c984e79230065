/*
 * Runs a program to its end with no terminal and hands back its exit code and output. Both output
 * streams go to temporary files rather than pipes, so the child cannot stall on a full pipe while
 * the parent waits; they are read once it has ended.
 */
#include "e2e/detached_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/spawn_posix.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string ReadBack(std::FILE* file) {
  std::string text;
  // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
  // would otherwise start at the end.
  std::rewind(file);
  char buffer[4096];
  while (std::size_t count = std::fread(buffer, 1, sizeof buffer, file)) {
    text.append(buffer, count);
  }
  return text;
}

}  // namespace

DetachedRun RunDetached(const TerminalCommand& command) {
  File out(std::tmpfile(), std::fclose);
  File err(std::tmpfile(), std::fclose);
  std::vector<std::string> argv = command.argv;
  std::vector<std::string> environment = command.environment;
  std::vector<char*> argv_pointers = SpawnPointers(argv);
  std::vector<char*> environment_pointers = SpawnPointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), 2);
  if (!command.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A new session has no controlling terminal, so /dev/tty is out of reach too.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  DetachedRun run;
  pid_t pid = -1;
  // No PATH search here: argv[0] must be a path.
  if (posix_spawn(&pid, argv_pointers[0], &actions, &attributes, argv_pointers.data(),
                  environment_pointers.data()) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal gives -1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  run.standard_output = ReadBack(out.get());
  run.standard_error = ReadBack(err.get());
  return run;
}
