#include "run/driver.h"

#include <string>

#include "run/area_list.h"
#include "run/config.h"
#include "services/program_info.h"

namespace {

void DrawHeader(Console& console) {
  console.ClearScreen();
  console.MoveCursor(1, 1, Site::kHeader);
  console.WriteText("Brimsweep version " + std::string(ProgramVersion()));
  console.EndLine();
  console.MoveCursor(1, 40, Site::kHeader);
  console.WriteText(kAttribution);
  console.EndLine();
  console.MoveCursor(3, 1, Site::kHeader);
}

}  // namespace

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

  // Wipes whatever the preparatory commands showed.
  DrawHeader(console);
  CleanAreas(config, areas, services);

  console.WriteText(console.MakeSpaces(30, Site::kClosingSpaces));
  console.EndLine();
  console.WriteText("All done.  Thanks for using Brimsweep.");
  console.EndLine();
}
