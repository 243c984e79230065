/*
 * Answers a request for program information or, when there is none, opens the log, clock, display,
 * handlers, file system and process starter and hands them to RunProgram. The unique_ptrs in main
 * stay the owners for the whole run; RunProgram gets the objects behind them, so none may be
 * released before it returns.
 */
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/handlers.h"
#include "platform/log_clock.h"
#include "platform/process.h"
#include "platform/system.h"
#include "run/driver.h"
#include "services/program_info.h"
#include "services/sweep_log.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: brimsweep\n"
    "\n"
    "Sweeps the message areas of the node in the current directory. Reads\n"
    "BSWP.CFG and AREAS.BBS there, runs the cleaning command of BSWP.CFG on\n"
    "every area from the third on whose directory holds 2.msg, then copies\n"
    "BSWP.DAT over the area's Lastread. Every command line goes to the\n"
    "interpreter that COMSPEC names. Any other argument is ignored; the exit\n"
    "status is always 0. See ";

// Before the screen is taken: the complaint shows where the sweep was started.
void Complain(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string help = std::string(kHelp).append(GuideReference()).append(".\n");
  // An answered request ends the program with its own status, before the log is opened or the
  // display is touched.
  if (auto status = AnswerInfoRequest({"brimsweep", help, SlashAsksForHelp()}, argc, argv)) {
    return *status;
  }
  const Environment environment = ProgramEnvironment();
  std::unique_ptr<LogSink> log_sink =
      OpenSweepLog(EnvironmentValue(environment, "BRIMSWEEP_LOG"), Complain);
  std::unique_ptr<LogClock> clock = OpenPlatformClock();
  // Built on the sink's pointer and the clock, so it is declared after both: locals are destroyed
  // in reverse order, and the log goes before what it writes through.
  SweepLog log(log_sink.get(), *clock);
  std::unique_ptr<Display> display = OpenPlatformDisplay(environment);
  std::unique_ptr<Handlers> handlers = OpenPlatformHandlers();
  std::unique_ptr<FileSystem> files = OpenPlatformFileSystem(environment);
  std::unique_ptr<ProcessStarter> starter = OpenPlatformProcessStarter(environment);
  RunProgram({*display, *handlers, *files, *starter, environment, DosMajorVersion(),
              WorkingStoreAvailable(), log, CurrentDirectory(), VisibleDrives(environment)});
  return 0;
}
