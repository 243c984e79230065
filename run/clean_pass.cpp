#include "run/clean_pass.h"

#include <optional>
#include <string>

#include "dos/area_rules.h"

std::string DrivesText(const std::vector<std::string>& drives) {
  std::string text;
  for (const std::string& drive : drives) {
    text += (text.empty() ? "drives: " : ", ") + drive;
  }
  return text.empty() ? "no drives" : text;
}

namespace {

// Why an area's 2.msg could not be opened.
struct Absence {
  std::string why;
  // The area's directory is not there at all.
  bool no_directory = false;
};

Absence AbsenceOf(const CallResult& cause, int number) {
  if (cause.failed && cause.device_code < 0) {
    switch (static_cast<DosCode>(cause.system_code)) {
      case DosCode::kFileNotFound:
        return {"no 2.msg"};
      case DosCode::kPathNotFound:
        return {"directory missing", true};
      case DosCode::kInvalidDrive:
        return {"no such drive", true};
      default:
        break;
    }
  }
  return {"2.msg cannot be read (error " + std::to_string(number) + ")"};
}

// Whether `path`\2.msg can be opened: nullopt when it can. The trap stays
// armed after a failed probe, as the run's error state expects, until the
// next area arms it again.
std::optional<Absence> Probe(const std::string& path, const SweepServices& services) {
  try {
    services.errors.ArmTrap();
    services.input.OpenForInput(1, path + "\\2.msg", Site::kProbeOpen);
    services.input.Close(1, Site::kProbeClose);
    services.errors.DisarmTrap();
  } catch (const TrappedError& error) {
    services.errors.Resume(Site::kProbeResume);
    return AbsenceOf(error.cause, error.number);
  }
  return std::nullopt;
}

// A template directory with a blank ("C:\My Node") would split the copy's
// source in two; every other command text is left as it was written.
std::string ResetSource(const std::string& template_dir) {
  std::string source = template_dir + "\\BSWP.DAT";
  return template_dir.find(' ') == std::string::npos ? source : "\"" + source + "\"";
}

}  // namespace

void CleanAreas(const RunConfig& config, const AreaList& areas, const SweepServices& services) {
  int no_directory = 0;
  int not_rooted = 0;
  for (int slot = 3; slot <= areas.AreaCount(); ++slot) {
    const std::string path(areas.Area(slot));
    // Paths go into command lines unquoted; one that could change what a
    // command does, or that could lead anywhere but from a drive's root, is
    // treated as an area that is not there.
    if (!StartsAtDriveRoot(path) || !IsSafeAreaPath(path)) {
      services.log.Skip(path, StartsAtDriveRoot(path) ? "unsafe path" : "not from a drive's root");
      ++services.tally.skipped;
      not_rooted += StartsAtDriveRoot(path) ? 0 : 1;
      continue;
    }
    if (std::optional<Absence> absence = Probe(path, services)) {
      services.log.Skip(path, absence->why);
      ++services.tally.skipped;
      no_directory += absence->no_directory ? 1 : 0;
      continue;
    }
    ++services.tally.cleaned;
    services.console.WriteText(kMessageLineLeadIn);
    services.console.WriteText(path);
    services.console.EndLine();
    services.runner.RunCommandLine(config.CleanCommand + " " + path + " >nul", Site::kCleanCommand);
    std::string lastread = path + "\\Lastread";
    // Windows' COPY writes into the file it finds, so through a link to a
    // file outside the node.
    if (services.files.CopyWouldFollowLink(lastread)) {
      services.log.Skip(lastread, "a link to another file: not reset");
      continue;
    }
    services.runner.RunCommandLine(
        "Copy " + ResetSource(config.TemplateDir) + " " + lastread + " >nul", Site::kResetCommand);
  }
  services.tally.past_table = areas.PastTableCount();
  if (areas.PastTableCount() > 0) {
    std::string line = areas.PastTableLine();
    services.console.WriteText(line);
    services.console.EndLine();
    services.console.TellUnseen(line);
    services.log.Skip(std::to_string(areas.PastTableCount()) + " areas", "past the table");
  }
  std::string line;
  if (areas.AreaCount() >= 3 && no_directory == areas.AreaCount() - 2) {
    // Most often a drive that is not set or points elsewhere.
    line =
        "AREAS.BBS names areas from the third on, but not one of their directories exists "
        "(areas: " +
        std::to_string(no_directory) + "; " + DrivesText(services.drives) + ")";
  } else if (areas.AreaCount() >= 3 && not_rooted == areas.AreaCount() - 2) {
    // Most often a tosser's own list of host paths, not turned into DOS paths.
    line =
        "AREAS.BBS names areas from the third on, but not one of them starts at a drive's "
        "root, as C:\\ does (areas: " +
        std::to_string(not_rooted) + ")";
  }
  if (!line.empty()) {
    services.console.TellUnseen(line);
    services.log.Note(line);
  }
}
