#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/descriptors_posix.h"
#include "tools/brimareas/convert.h"
#include "tools/brimareas/options.h"

namespace {

constexpr int kNoneConverted = 1;
constexpr int kTrouble = 2;

void Say(std::string_view message) {
  WriteAll(STDERR_FILENO, "brimareas: " + std::string(message) + "\n");
}

// The whole of `fd`; false, with errno set, when a read fails.
bool ReadAll(int fd, std::string* text) {
  char buffer[65536];
  while (true) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return count == 0;
    }
    text->append(buffer, static_cast<std::size_t>(count));
  }
}

std::string Named(const std::string& operand, const char* standard) {
  return operand == "-" ? standard : operand;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = ParseAreasOptions(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!parsed.options) {
    Say(parsed.error);
    WriteAll(STDERR_FILENO, "Try 'brimareas --help'.\n");
    return kTrouble;
  }
  const AreasOptions& options = *parsed.options;
  if (options.info != InfoRequest::kNone) {
    return WriteInfo({"brimareas", kAreasHelp}, options.info) ? 0 : kTrouble;
  }

  std::string source;
  Descriptor file(options.input == "-" ? -1 : ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC));
  int in = options.input == "-" ? STDIN_FILENO : file.Get();
  if (in < 0 || !ReadAll(in, &source)) {
    Say("cannot read " + Named(options.input, "standard input") + ": " + std::strerror(errno));
    return kTrouble;
  }

  ConvertedList list = ConvertAreaList(source, DriveMappings(ProgramEnvironment()), options.front);
  for (const LeftOut& left_out : list.left_out) {
    Say(DescribeLeftOut(left_out) + "; left out");
  }
  // A sweep reading a file OUTPUT meanwhile sees the old list or the new one,
  // never a part of it.
  int err = 0;
  if (options.output == "-") {
    err = WriteAll(STDOUT_FILENO, list.text) ? 0 : errno;
  } else {
    err = ReplaceFile(options.output, [&](int out) {
            return WriteAll(out, list.text) ? 0 : errno;
          }).error;
  }
  if (err != 0) {
    Say("cannot write " + Named(options.output, "standard output") + ": " + std::strerror(err));
    return kTrouble;
  }
  if (list.areas == 0) {
    Say("no area converted");
    return kNoneConverted;
  }
  return 0;
}
