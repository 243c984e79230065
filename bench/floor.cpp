// The least a sweep can cost: starts the interpreter for each command line
// given, one after the other, and waits for each to end. It reads no file and
// draws nothing, so the time it takes is what starting the processes costs.
//
// Usage: floor INTERPRETER LINE...   (each LINE runs as INTERPRETER /C LINE)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: floor INTERPRETER LINE...\n", stderr);
    return 2;
  }
  char slash_c[] = "/C";
  for (int i = 2; i < argc; ++i) {
    char* child_argv[] = {argv[1], slash_c, argv[i], nullptr};
    pid_t pid = 0;
    int err = ::posix_spawn(&pid, argv[1], nullptr, nullptr, child_argv, environ);
    if (err != 0) {
      std::fprintf(stderr, "floor: cannot start %s: %s\n", argv[1], std::strerror(err));
      return 1;
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return 0;
}
