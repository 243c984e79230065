#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/descriptors_posix.h"
#include "services/program_info.h"
#include "tools/brimcmd/execute.h"
#include "tools/brimcmd/output.h"

namespace {

// Reads one line from standard input a byte at a time, so that nothing meant
// for a program started later is read ahead. False at the end of input.
bool ReadLine(std::string* line) {
  line->clear();
  char c = 0;
  ssize_t count = 0;
  while ((count = ::read(STDIN_FILENO, &c, 1)) != 0) {
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (c == '\n') {
      return true;
    }
    line->push_back(c);
  }
  return !line->empty();
}

int Interactive(Session& session) {
  std::string line;
  while (true) {
    if (session.echo) {
      std::error_code error;
      WriteAll(STDOUT_FILENO, std::filesystem::current_path(error).string() + ">");
    }
    if (!ReadLine(&line)) {
      return 0;
    }
    if (line.ends_with('\r')) {
      line.pop_back();
    }
    RunLine(line, session);
    if (session.exit_status) {
      return *session.exit_status;
    }
  }
}

constexpr std::string_view kHelp =
    "Usage: brimcmd /C command line\n"
    "       brimcmd\n"
    "\n"
    "Carries out one command line (/C), or reads command lines from standard\n"
    "input until EXIT or the end of the input, the way a DOS command\n"
    "interpreter does. Built-in commands: COPY, ECHO, REM, EXIT, CD, CHDIR,\n"
    "DEL, ERASE, TYPE and a drive (C:); any other command word names a program,\n"
    "started directly, never through a shell. DOS drives are host directories\n"
    "named by DOS_DRIVE_X variables. See brimcmd(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = AnswerInfoRequest({"brimcmd", kHelp, true}, argc, argv)) {
    return *status;
  }
  Session session;
  session.environment = ProgramEnvironment();
  if (auto log = EnvironmentValue(session.environment, "BRIMCMD_LOG"); log && !log->empty()) {
    // A CD on the way must not move the log.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::string(*log), error);
    session.log = error ? std::string(*log) : absolute.string();
  }
  session.dry_run = EnvironmentValue(session.environment, "BRIMCMD_DRY_RUN") == "1";
  if (argc == 1) {
    return Interactive(session);
  }
  std::string_view option = argv[1];
  if (option != "/C" && option != "/c") {
    Complain("Usage: brimcmd [/C command line]");
    return 1;
  }
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) {
      line += ' ';
    }
    line += argv[i];
  }
  int status = RunLastLine(line, session);
  return session.exit_status.value_or(status);
}
