/*
 * Words each failure twice from one message, with the name as typed for the operator and the host
 * path for the log, and writes the operator's text to standard error. With no host path the log
 * falls back to the typed name.
 */
#include "tools/brimcmd/output.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/descriptors_posix.h"

namespace {

std::string Named(std::string_view message, std::string_view name) {
  std::string text(message);
  if (!name.empty()) {
    text += " - ";
    text += name;
  }
  return text;
}

// The error number is a parameter because the string work before strerror could change errno.
std::string Errno(std::string_view what, std::string_view name, int err) {
  std::string text(what);
  if (!name.empty()) {
    text += ' ';
    text += name;
  }
  text += ": ";
  text += std::strerror(err);
  return text;
}

}  // namespace

Failure Refusal(std::string_view message, std::string_view name, std::string_view host) {
  return {Named(message, name), Named(message, host.empty() ? name : host)};
}

Failure HostError(std::string_view what, std::string_view name, std::string_view host, int err) {
  return {Errno(what, name, err), Errno(what, host.empty() ? name : host, err)};
}

void Complain(const Failure& failure) {
  WriteAll(STDERR_FILENO, failure.told + "\n");
}
