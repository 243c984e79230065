/*
 * Turns the arguments into AreasOptions with getopt_long, or into one message for the first thing
 * that is wrong. Options are gathered first and the operands left over are given their meaning
 * afterwards, because --crashmail changes what they stand for and may come after them. Parsing
 * uses getopt's global variables, so two calls must not run at the same time.
 */
#include "tools/brimareas/options.h"

#include <getopt.h>

const std::string_view kAreasHelp =
    "Usage: brimareas [OPTION]... [INPUT [OUTPUT]]\n"
    "  or:  brimareas [OPTION]... --crashmail PREFS [OUTPUT]\n"
    "Turns an area list whose areas are host directories, as Linux tossers write\n"
    "AREAS.BBS, or the areas of a CrashMail II configuration, into an AREAS.BBS\n"
    "with DOS paths for Brimsweep. Each directory becomes a DOS path under the\n"
    "drives DOS_DRIVE_A to DOS_DRIVE_Z of the environment, the longest matching\n"
    "root winning. Other lines are kept. Lines end in CR LF.\n"
    "\n"
    "  -n, --netmail=DIR    put the netmail area, host directory DIR, first\n"
    "  -b, --bad=DIR        put the bad area, host directory DIR, after it\n"
    "      --crashmail=PREFS  read the areas of CrashMail II's configuration\n"
    "                       PREFS: its netmail area, its bad area, then every\n"
    "                       *.msg AREA and LOCALAREA in the file's order\n"
    "      --skip=TAG       leave the area tagged TAG out (again for more)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "A source line of DIR is moved to the front; without one, a line is made.\n"
    "INPUT is read from standard input and OUTPUT written to standard output\n"
    "when absent or \"-\". A file OUTPUT is replaced only once it is complete,\n"
    "and stays as it was when no area was converted or INPUT is not text.\n"
    "Areas that cannot be converted (no drive maps them, a DOS path of 45\n"
    "characters or more, a blank or a character unsafe in a command line, a\n"
    "directory listed before) are left out and named on standard error, and in\n"
    "the log BRIMCMD_LOG names.\n"
    "\n"
    "Exit status: 0 when at least one area was converted, 1 when none was,\n"
    "2 for a usage error or when INPUT or PREFS cannot be read or OUTPUT written.\n"
    "See brimareas(1).\n";

namespace {

// Values from 256 up lie beyond those of the option letters, so an option without a letter cannot
// be mistaken for one that has one.
enum LongOnly { kCrashmail = 256, kSkip, kVersion };

constexpr option kOptions[] = {
    {"netmail", required_argument, nullptr, 'n'},
    {"bad", required_argument, nullptr, 'b'},
    {"crashmail", required_argument, nullptr, kCrashmail},
    {"skip", required_argument, nullptr, kSkip},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

ParsedOptions ParseAreasOptions(const std::vector<std::string_view>& args) {
  // getopt_long wants an argv of writable, NUL-terminated strings, which string views do not
  // promise, hence the copies. The first word stands for the program's name, which getopt skips.
  std::vector<std::string> words = {"brimareas"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into `words`, which must not grow or be moved from while argv is in use.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());

  AreasOptions options;
  // 0 starts getopt afresh, for each call.
  optind = 0;
  // Keeps getopt from printing messages of its own; the caller shows the one returned.
  opterr = 0;
  // Finds the long name by the option's value, so that a bare -n is reported as "option --netmail
  // needs a directory".
  auto needs = [](int value) {
    for (const option& o : kOptions) {
      if (o.val == value) {
        return "option --" + std::string(o.name) +
               (value == 'n' || value == 'b' ? " needs a directory" : " needs a value");
      }
    }
    return std::string();
  };
  // The leading colon makes a missing value come back as ':' instead of '?', which keeps it apart
  // from an unknown option.
  for (int c = 0; (c = getopt_long(argc, argv.data(), ":n:b:h", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'n':
      case 'b':
        // An empty value, as in "--bad=", counts as a missing one for the two directories.
        if (*optarg == '\0') {
          return {std::nullopt, needs(c)};
        }
        (c == 'n' ? options.front.netmail : options.front.bad) = optarg;
        break;
      case kCrashmail:
        options.crashmail = optarg;
        break;
      case kSkip:
        options.skip.emplace_back(optarg);
        break;
      case 'h':
        options.info = InfoRequest::kHelp;
        break;
      case kVersion:
        // The version gives way to a help request already seen, while -h overwrites either, so the
        // order of the two does not matter.
        if (options.info == InfoRequest::kNone) {
          options.info = InfoRequest::kVersion;
        }
        break;
      case ':':
        return {std::nullopt, needs(optopt)};
      default:
        // For an unknown letter optopt holds it, giving "-x". For an unknown long name optopt is
        // 0, and optind has already passed the word, so the one before it is shown whole, as
        // "--netmails=/n".
        return {std::nullopt,
                "unknown option " + (optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                                 : std::string(argv[optind - 1]))};
    }
  }
  // getopt_long moved the operands behind the options.
  std::vector<std::string> operands(argv.begin() + optind, argv.begin() + argc);
  // PREFS takes the place of INPUT, leaving only OUTPUT. operands[most] is the first one too many:
  // "c" of a, b, c, or "b" of a, b after --crashmail.
  std::size_t most = options.crashmail ? 1 : 2;
  if (operands.size() > most) {
    return {std::nullopt, "too many operands: " + operands[most]};
  }
  if (options.crashmail) {
    if (!operands.empty()) {
      options.output = operands[0];
    }
  } else {
    if (!operands.empty()) {
      options.input = operands[0];
    }
    if (operands.size() == 2) {
      options.output = operands[1];
    }
  }
  return {options, {}};
}
