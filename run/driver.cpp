#include "run/driver.h"

#include "run/area_list.h"
#include "run/clean_pass.h"
#include "run/config.h"
#include "services/command_runner.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"
#include "services/text_input.h"

namespace {

void DrawHeader(Console& console) {
  console.ClearScreen();
  console.MoveCursor(1, 1, Site::kHeader);
  console.WriteText(kTitle);
  console.EndLine();
  console.MoveCursor(1, 40, Site::kHeader);
  console.WriteText(kAttribution);
  console.EndLine();
  console.MoveCursor(3, 1, Site::kHeader);
}

// An error that is not trapped escapes as FatalError.
void RunSweep(const SweepServices& services) {
  Console& console = services.console;
  console.SetColours(15, 1, Site::kRunColours);
  // Modes 2 and 7 have no colour; every other mode keeps the blue background.
  int mode = console.QueryVideoMode();
  if (mode == 2 || mode == 7) {
    console.SetColours(15, 0, Site::kRunColours);
  }
  DrawHeader(console);

  RunConfig config = ReadConfiguration(services.input);
  services.runner.RunCommandLine(config.QuietPreCommand + " >nul", Site::kQuietPreCommand);
  services.runner.RunCommandLine(config.PreCommand, Site::kPreCommand);

  AreaList areas;
  CollectAreas(services.input, areas);
  if (areas.AreaCount() < 3) {
    // The screen would show only the header and the closing lines, which no
    // one reads when there is no terminal.
    std::string line = "AREAS.BBS holds no area from the third on, so none is swept (areas: " +
                       std::to_string(areas.AreaCount()) + ")";
    console.TellUnseen(line);
    services.log.Note(line);
  }

  // Wipes whatever the preparatory commands showed.
  DrawHeader(console);
  CleanAreas(config, areas, services);

  console.WriteText(console.MakeSpaces(30, Site::kClosingSpaces));
  console.EndLine();
  console.WriteText(kClosingLine);
  console.EndLine();
}

}  // namespace

void RunProgram(const PlatformServices& platform) {
  SweepLog& log = platform.log;
  log.Start(kTitle, platform.current_directory, platform.drives);
  SweepTally tally;
  platform.handlers.Install();
  if (auto message = StartupMessage(platform.dos_major, platform.memory_ok)) {
    platform.display.WriteMessage(*message);
    log.Fatal(*message);
    log.End(tally);
    platform.handlers.Withdraw();
    return;
  }

  ErrorState errors;
  Console console(platform.display, errors);
  TextInput input(platform.files, errors);
  CommandRunner runner(platform.starter, platform.handlers, console, errors, platform.environment,
                       log);
  try {
    RunSweep({console, errors, input, runner, log, tally, platform.drives});
  } catch (const FatalError& error) {
    log.Fatal(WriteFatalReport(console, error.number, error.location));
  }
  // Open files are closed first, then the screen and the handlers go back.
  input.CloseAll();
  log.End(tally);
  EndProgram(console, platform.handlers);
}
