#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/brimareas/convert.h"
#include "tools/brimareas/options.h"
#include "tools/brimcmd/output.h"

namespace {

constexpr int kNoneConverted = 1;
constexpr int kTrouble = 2;

void Say(std::string_view message) {
  WriteAll(STDERR_FILENO, "brimareas: " + std::string(message) + "\n");
}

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

// The list goes to a temporary file beside `path`, renamed over it once
// complete, so that a sweep never reads half of it. Gives 0 or the errno.
int ReplaceFile(const std::string& path, std::string_view text) {
  std::string directory = std::filesystem::path(path).parent_path().string();
  std::string temp = (directory.empty() ? "." : directory) + "/.brimareas-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  int err = 0;
  if (::fchmod(fd, 0666 & ~mask) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0) {
    err = errno;
  }
  if (::close(fd) != 0 && err == 0) {
    err = errno;
  }
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::unlink(temp.c_str());
  }
  return err;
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
  if (options.help) {
    return WriteAll(STDOUT_FILENO, kAreasHelp) ? 0 : kTrouble;
  }

  std::string source;
  int in =
      options.input == "-" ? STDIN_FILENO : ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0 || !ReadAll(in, &source)) {
    Say("cannot read " + options.input + ": " + std::strerror(errno));
    return kTrouble;
  }

  ConvertedList list = ConvertAreaList(source, DriveMappings(ProgramEnvironment()), options.front);
  for (const LeftOut& left_out : list.left_out) {
    Say(DescribeLeftOut(left_out) + "; left out");
  }
  if (options.output == "-") {
    if (!WriteAll(STDOUT_FILENO, list.text)) {
      Say(std::string("cannot write standard output: ") + std::strerror(errno));
      return kTrouble;
    }
  } else if (int err = ReplaceFile(options.output, list.text); err != 0) {
    Say("cannot write " + options.output + ": " + std::strerror(err));
    return kTrouble;
  }
  if (list.areas == 0) {
    Say("no area converted");
    return kNoneConverted;
  }
  return 0;
}
