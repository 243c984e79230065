// A slow terminal: runs a program with a new 80x25 pty as its controlling
// terminal and standard streams, and reads what it writes there no faster
// than a serial line of the given speed would carry it (ten bits a byte).
// Prints the seconds until the program ended and the bytes it wrote to the
// terminal, all of them read once it has ended.
//
// Usage: drain BAUD PROGRAM [ARGUMENT...]   (BAUD 0: read as fast as it comes)

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& what) {
  std::cerr << "drain: " << what << ": " << std::strerror(errno) << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: drain BAUD PROGRAM [ARGUMENT...]\n";
    return 2;
  }
  double bytes_per_second = std::atof(argv[1]) / 10;
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    return Fail("cannot make a pty");
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (ioctl(master, TIOCSWINSZ, &size) != 0) {
    return Fail("cannot size the pty");
  }
  std::string slave_name = ptsname(master);

  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int slave = -1;
    if (setsid() < 0 || (slave = open(slave_name.c_str(), O_RDWR)) < 0 ||
        ioctl(slave, TIOCSCTTY, 0) != 0) {
      _exit(Fail("cannot take the pty as the terminal"));
    }
    for (int fd = 0; fd <= 2; ++fd) {
      dup2(slave, fd);
    }
    close(slave);
    execvp(argv[2], argv + 2);
    _exit(Fail(std::string("cannot start ") + argv[2]));
  }
  if (pid < 0) {
    return Fail("cannot fork");
  }

  double seconds = -1;
  long long bytes = 0;
  char buffer[4096];
  while (true) {
    if (seconds < 0) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
      }
    }
    // At the line's speed, one read takes what has gone by since the start
    // and no more; after the end, everything that is left.
    std::size_t room = sizeof buffer;
    if (bytes_per_second > 0 && seconds < 0) {
      double due = std::chrono::duration<double>(Clock::now() - start).count() * bytes_per_second;
      if (due < static_cast<double>(bytes) + 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      room = std::min(room, static_cast<std::size_t>(due - static_cast<double>(bytes)));
    }
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, seconds < 0 ? 10 : 100) <= 0) {
      if (seconds >= 0) {
        break;
      }
      continue;
    }
    ssize_t count = read(master, buffer, room);
    if (count <= 0) {
      // EIO: the program and everything it started have closed the terminal.
      if (seconds >= 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        if (seconds < 0) {
          int status = 0;
          waitpid(pid, &status, 0);
          seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        break;
      }
      continue;
    }
    bytes += count;
  }
  std::cout << seconds << ' ' << bytes << '\n';
  return 0;
}
