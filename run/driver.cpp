#include "run/driver.h"

#include <optional>

#include "dos/video_mode.h"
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

// An error that is not trapped escapes as FatalError. `area_table_size` is
// nullopt when the operator asked for a size that is refused.
void RunSweep(const SweepServices& services, std::optional<int> area_table_size) {
  Console& console = services.console;
  console.SetColours(15, 1, Site::kRunColours);
  if (!RunKeepsBlueBackground(console.QueryVideoMode())) {
    console.SetColours(15, 0, Site::kRunColours);
  }
  DrawHeader(console);
  // Before anything is read or run: a table the operator did not ask for
  // would sweep other areas than the ones meant.
  if (!area_table_size) {
    services.errors.Raise(kIllegalFunctionCall, Site::kAreaTableSize);
  }

  RunConfig config = ReadConfiguration(services.input);
  services.runner.RunCommandLine(config.QuietPreCommand + " >nul", Site::kQuietPreCommand);
  services.runner.RunCommandLine(config.PreCommand, Site::kPreCommand);

  AreaList areas(*area_table_size);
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

  std::optional<int> area_table_size =
      AreaTableSize(EnvironmentValue(platform.environment, kAreaTableVariable));
  ErrorState errors;
  Console console(platform.display, errors);
  TextInput input(platform.files, errors);
  CommandRunner runner(platform.starter, platform.handlers, console, errors, platform.environment,
                       log);
  try {
    RunSweep({console, errors, input, runner, platform.files, log, tally, platform.drives},
             area_table_size);
  } catch (const FatalError& error) {
    log.Fatal(WriteFatalReport(console, error.number, error.location));
  }
  // Open files are closed first, then the screen and the handlers go back.
  input.CloseAll();
  log.End(tally);
  EndProgram(console, platform.handlers);
}
