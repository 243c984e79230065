#include "tools/brimcmd/output.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/descriptors_posix.h"

void Complain(std::string_view message, std::string_view name) {
  std::string line(message);
  if (!name.empty()) {
    line += " - ";
    line += name;
  }
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

int Fail(std::string_view message, std::string_view name) {
  Complain(message, name);
  return kCommandFailed;
}

int FailErrno(std::string_view what, std::string_view name, int err) {
  std::string message(what);
  if (!name.empty()) {
    message += ' ';
    message += name;
  }
  message += ": ";
  message += std::strerror(err);
  return Fail(message);
}
