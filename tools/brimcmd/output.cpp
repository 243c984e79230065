#include "tools/brimcmd/output.h"

#include <unistd.h>

#include <cerrno>
#include <string>

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void Complain(std::string_view message, std::string_view name) {
  std::string line(message);
  if (!name.empty()) {
    line += " - ";
    line += name;
  }
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}
