// The least a sweep can cost: starts the interpreter for each command line of
// a file, one after the other, and waits for each to end. It draws nothing and
// reads only that file, so the time it takes is what starting the processes
// costs.
//
// Usage: floor INTERPRETER FILE   (each line of FILE runs as INTERPRETER /C LINE)

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: floor INTERPRETER FILE\n";
    return 2;
  }
  std::ifstream file(argv[2]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  if (!file.eof()) {
    std::cerr << "floor: cannot read " << argv[2] << '\n';
    return 1;
  }
  char slash_c[] = "/C";
  for (std::string& line : lines) {
    char* child_argv[] = {argv[1], slash_c, line.data(), nullptr};
    // Started as Brimsweep starts it: no handler to reset, nothing to do
    // between the vfork and the exec.
    volatile int err = 0;
    // NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.vfork): as Brimsweep does
    pid_t pid = ::vfork();
    if (pid == 0) {
      ::execve(argv[1], child_argv, environ);
      // NOLINTNEXTLINE(clang-analyzer-unix.Vfork): read once the child has gone
      err = errno;
      ::_exit(127);
    }
    if (pid < 0 || err != 0) {
      std::cerr << "floor: cannot start " << argv[1] << ": " << std::strerror(pid < 0 ? errno : err)
                << '\n';
      return 1;
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return 0;
}
