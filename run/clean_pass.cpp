#include "run/clean_pass.h"

#include <string>

namespace {

// Whether `path`\2.msg can be opened. The trap stays armed after a failed
// probe, as the run's error state expects, until the next area arms it again.
bool Probe(const std::string& path, const SweepServices& services) {
  try {
    services.errors.ArmTrap();
    services.input.OpenForInput(1, path + "\\2.msg", Site::kProbeOpen);
    services.input.Close(1, Site::kProbeClose);
    services.errors.DisarmTrap();
  } catch (const TrappedError&) {
    services.errors.Resume(Site::kProbeResume);
    return false;
  }
  return true;
}

// A template directory with a blank ("C:\My Node") would split the copy's
// source in two; every other command text is left as it was written.
std::string ResetSource(const std::string& template_dir) {
  std::string source = template_dir + "\\BSWP.DAT";
  return template_dir.find(' ') == std::string::npos ? source : "\"" + source + "\"";
}

}  // namespace

void CleanAreas(const RunConfig& config, const AreaList& areas, const SweepServices& services) {
  for (int slot = 3; slot <= areas.AreaCount(); ++slot) {
    const std::string path(areas.Area(slot));
    // Paths go into command lines unquoted; one that could change what a
    // command does, or that could lead anywhere but from a drive's root, is
    // treated as an area that is not there.
    if (!StartsAtDriveRoot(path) || !IsSafeAreaPath(path) || !Probe(path, services)) {
      continue;
    }
    services.console.WriteText(kMessageLineLeadIn);
    services.console.WriteText(path);
    services.console.EndLine();
    services.runner.RunCommandLine(config.CleanCommand + " " + path + " >nul", Site::kCleanCommand);
    std::string lastread = path + "\\Lastread";
    // Windows' COPY writes into the file it finds, so through a link to a
    // file outside the node.
    if (services.files.CopyWouldFollowLink(lastread)) {
      continue;
    }
    services.runner.RunCommandLine(
        "Copy " + ResetSource(config.TemplateDir) + " " + lastread + " >nul", Site::kResetCommand);
  }
  if (areas.PastTableCount() > 0) {
    services.console.WriteText(areas.PastTableLine());
    services.console.EndLine();
  }
}
