#include <string_view>

#include "platform/display.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/handlers.h"
#include "platform/process.h"
#include "platform/system.h"
#include "run/driver.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "services/program_info.h"
#include "services/text_input.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: brimsweep\n"
    "\n"
    "Sweeps the message areas of the node in the current directory. Reads\n"
    "BSWP.CFG and AREAS.BBS there, runs the cleaning command of BSWP.CFG on\n"
    "every area from the third on whose directory holds 2.msg, then copies\n"
    "BSWP.DAT over the area's Lastread. Every command line goes to the\n"
    "interpreter that COMSPEC names. Any other argument is ignored; the exit\n"
    "status is always 0. See brimsweep(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (auto status = AnswerInfoRequest({"brimsweep", kHelp, SlashAsksForHelp()}, argc, argv)) {
    return *status;
  }
  std::unique_ptr<Display> display = OpenPlatformDisplay();
  std::unique_ptr<Handlers> handlers = OpenPlatformHandlers();
  handlers->Install();
  if (auto message = StartupMessage(DosMajorVersion(), WorkingStoreAvailable())) {
    display->WriteMessage(*message);
    handlers->Withdraw();
    return 0;
  }

  const Environment environment = ProgramEnvironment();
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(environment);
  std::unique_ptr<ProcessStarter> starter = OpenPlatformProcessStarter(environment);
  ErrorState errors;
  Console console(*display, errors);
  TextInput input(*files, errors);
  CommandRunner runner(*starter, *handlers, console, errors, environment);
  try {
    RunSweep({console, errors, input, runner});
  } catch (const FatalError& error) {
    WriteFatalReport(console, error.number, error.location);
  }
  // Program end: open files closed first, then the screen and the handlers.
  input.CloseAll();
  EndProgram(console, *handlers);
  return 0;
}
