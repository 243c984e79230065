#include "tools/brimareas/options.h"

const std::string_view kAreasHelp =
    "Usage: brimareas [OPTION]... [INPUT [OUTPUT]]\n"
    "Turns an area list whose areas are host directories, as Linux tossers write\n"
    "AREAS.BBS, into one with DOS paths for Brimsweep. Each directory becomes a\n"
    "DOS path under the drives DOS_DRIVE_A to DOS_DRIVE_Z of the environment, the\n"
    "longest matching root winning. Other lines are kept. Lines end in CR LF.\n"
    "\n"
    "  -n, --netmail=DIR  put the netmail area, host directory DIR, first\n"
    "  -b, --bad=DIR      put the bad area, host directory DIR, after it\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "A source line of DIR is moved to the front; without one, a line is made.\n"
    "INPUT is read from standard input and OUTPUT written to standard output\n"
    "when absent or \"-\". A file OUTPUT is replaced only once it is complete.\n"
    "Areas that cannot be converted (no drive maps them, a DOS path of 45\n"
    "characters or more, a character unsafe in a command line) are left out and\n"
    "named on standard error.\n"
    "\n"
    "Exit status: 0 when at least one area was converted, 1 when none was,\n"
    "2 for a usage error or when INPUT cannot be read or OUTPUT written.\n"
    "See brimareas(1).\n";

ParsedOptions ParseAreasOptions(const std::vector<std::string_view>& args) {
  AreasOptions options;
  std::vector<std::string_view> operands;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (only_operands || arg == "-" || !arg.starts_with('-')) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      options.info = InfoRequest::kHelp;
      continue;
    }
    if (arg == "--version") {
      if (options.info == InfoRequest::kNone) {
        options.info = InfoRequest::kVersion;
      }
      continue;
    }
    std::optional<std::string>* target = nullptr;
    std::string_view name = arg.substr(0, arg.find('='));
    if (name == "-n" || name == "--netmail") {
      target = &options.front.netmail;
    } else if (name == "-b" || name == "--bad") {
      target = &options.front.bad;
    } else {
      return {std::nullopt, "unknown option " + std::string(arg)};
    }
    if (name.size() < arg.size() && name.starts_with("--")) {
      *target = std::string(arg.substr(name.size() + 1));
    } else if (name.size() == arg.size() && i + 1 < args.size()) {
      *target = std::string(args[++i]);
    } else {
      return {std::nullopt, "option " + std::string(name) + " needs a directory"};
    }
    if ((*target)->empty()) {
      return {std::nullopt, "option " + std::string(name) + " needs a directory"};
    }
  }
  if (operands.size() > 2) {
    return {std::nullopt, "too many operands: " + std::string(operands[2])};
  }
  if (!operands.empty()) {
    options.input = operands[0];
  }
  if (operands.size() == 2) {
    options.output = operands[1];
  }
  return {options, {}};
}
