#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

int Interactive(Session& session, const Reporting& reporting) {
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
    RunLine(line, session, reporting);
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
  // Only 1 is a dry run: any other value, "yes" or "true" say, might be
  // meant as one, and must not run for real.
  std::optional<std::string_view> dry_run =
      EnvironmentValue(session.environment, "BRIMCMD_DRY_RUN");
  if (dry_run && !dry_run->empty() && *dry_run != "0" && *dry_run != "1") {
    Complain(Refusal("BRIMCMD_DRY_RUN must be 1 for a dry run, or 0 or empty; nothing was run",
                     *dry_run));
    return 1;
  }
  Reporting reporting;
  reporting.dry_run = dry_run == "1";
  // Opened once, at the start: a CD on the way does not move it, and a log
  // that cannot be written is told once.
  if (auto log = EnvironmentValue(session.environment, "BRIMCMD_LOG"); log && !log->empty()) {
    std::string why;
    reporting.log_name = *log;
    reporting.log = LogFile::Open(reporting.log_name, &why);
    if (!reporting.log) {
      Complain(Refusal("Cannot write the log " + reporting.log_name + ": " + why));
    }
  }
  if (argc == 1) {
    return Interactive(session, reporting);
  }
  std::string_view option = argv[1];
  if (option != "/C" && option != "/c") {
    Complain(Refusal("Usage: brimcmd [/C command line]"));
    return 1;
  }
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) {
      line += ' ';
    }
    line += argv[i];
  }
  int status = RunLastLine(line, session, reporting);
  return session.exit_status.value_or(status);
}
