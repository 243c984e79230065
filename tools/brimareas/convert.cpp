/*
 * Converts an area list that names host directories into the lines of AREAS.BBS, which name DOS
 * paths. TextLine sends a line that begins with a slash to Area and the rest to Other; these write
 * the result and count its bytes, or warn and leave the line out. The netmail and bad areas given
 * by options are held back when they turn up, and Finish returns their lines apart, with the
 * offset at which they belong. Finish is therefore called once, after the last line, since it
 * appends to the list it returns.
 */
#include "tools/brimareas/convert.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "dos/area_rules.h"
#include "dos/ascii_case.h"
#include "dos/dos_names.h"

namespace {

constexpr std::string_view kBlanks = " \t";

// A path in a message is cut to its two ends past this length.
constexpr std::size_t kLongestShown = 100;
// Two ends of 48 and the three dots make 99 characters, so a cut path is shorter than the longest
// uncut one.
constexpr std::size_t kShownEnd = 48;

// Doubled slashes as one, no "." components and no slash at the end; "/"
// stays "/".
std::string Normalized(std::string_view path) {
  // "//a/./b/" becomes "/a/b": the empty and "." components are dropped, and a slash is put back
  // only between those kept.
  std::string out = path.starts_with('/') ? "/" : "";
  while (!path.empty()) {
    std::size_t end = std::min(path.find('/'), path.size());
    std::string_view component = path.substr(0, end);
    // The last component has no slash after it, so the step is held to what is left.
    path.remove_prefix(std::min(end + 1, path.size()));
    if (component.empty() || component == ".") {
      continue;
    }
    if (!out.empty() && out.back() != '/') {
      out += '/';
    }
    out += component;
  }
  return out;
}

// The host reads ".." after following links, a DOS name by taking back the
// component before it: the two can lead to different directories.
bool Climbs(std::string_view path) {
  // Only whole components count: "/a/..b" does not climb.
  return path == ".." || path.starts_with("../") || path.ends_with("/..") ||
         path.find("/../") != std::string_view::npos;
}

// The part of `path` below `root`, without its leading slash, or nullopt when
// `root` is neither `path` nor one of its parents.
std::optional<std::string_view> Below(std::string_view path, std::string_view root) {
  // The root "/" already ends in the slash that the test further down looks for after the root, so
  // it needs its own case.
  if (root == "/" && path.starts_with('/')) {
    return path.substr(1);
  }
  if (!path.starts_with(root)) {
    return std::nullopt;
  }
  std::string_view rest = path.substr(root.size());
  if (rest.empty()) {
    return rest;
  }
  // The root must end at a component: "/mailbox" starts with "/mail" but is not below it.
  if (rest.front() != '/') {
    return std::nullopt;
  }
  return rest.substr(1);
}

// A backslash would read as a separator.
bool CanStandInAreaList(std::string_view host_dir) {
  return IsSafeAreaPath(host_dir) && host_dir.find('\\') == std::string_view::npos;
}

// Whether the sweep could read from `text` more than the one area it is
// given: ":\" makes an item an area, a double quote opens an item that runs
// on over line ends, and a control character (Ctrl+Z above all, which ends
// the list) is no part of one.
bool ReadsAsMore(std::string_view text) {
  if (text.find(":\\") != std::string_view::npos || text.find('"') != std::string_view::npos) {
    return true;
  }
  for (char c : text) {
    // Where char is signed, bytes above 127 would be negative and pass for control characters.
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\t') || byte == 127) {
      return true;
    }
  }
  return false;
}

std::string_view AfterBlanks(std::string_view text) {
  // Text of blanks alone gives an empty view, as the failed search is held to the size.
  return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

std::string FirstWord(std::string_view rest) {
  return std::string(rest.substr(0, std::min(rest.find_first_of(kBlanks), rest.size())));
}

// Resolves links; an empty result means that the path could not be resolved.
std::string RealPath(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  return ::realpath(path.c_str(), buffer.data()) != nullptr ? std::string(buffer.data())
                                                            : std::string();
}

// The area is read for kTooLong alone, so callers with another problem may pass an empty one.
std::string Describe(Unconvertible problem, const DosArea& area) {
  switch (problem) {
    case Unconvertible::kBlank:
      return "its name holds a blank, which would end the area's path in AREAS.BBS";
    case Unconvertible::kUnsafe:
      return "holds a comma or backslash, or a character unsafe in a command line";
    case Unconvertible::kClimbs:
      return "holds a \"..\" component, which DOS names and the host can read differently";
    case Unconvertible::kNoDrive:
      return "no DOS drive maps this directory (set DOS_DRIVE_X to it or a parent)";
    case Unconvertible::kTooLong:
      return "its DOS path " + ShownPath(area.path) + " has " + std::to_string(area.path.size()) +
             " characters; the sweep takes at most " + std::to_string(kLongestAreaPath);
    case Unconvertible::kOutsideDrives:
      return "a link on the way leads out of every DOS drive";
  }
  return {};
}

std::string Where(std::int64_t line) {
  return line > 0 ? "line " + std::to_string(line) + ": "
                  : std::string("area given by an option: ");
}

}  // namespace

DosArea ToDosArea(std::string_view host_dir, const DriveMap& drives) {
  std::string path = Normalized(host_dir);
  // Checked before the general test, so that a blank gets its own explanation.
  if (path.find_first_of(kBlanks) != std::string::npos) {
    return {{}, Unconvertible::kBlank};
  }
  if (!CanStandInAreaList(path)) {
    return {{}, Unconvertible::kUnsafe};
  }
  if (Climbs(path)) {
    return {{}, Unconvertible::kClimbs};
  }
  char best = 0;
  std::size_t best_root = 0;
  std::string_view best_rest;
  for (const MappedDrive& drive : drives.drives) {
    std::string root = Normalized(drive.root);
    auto rest = Below(path, root);
    // The longest matching root wins: with C at /srv and D at /srv/mail, /srv/mail/net becomes
    // D:\net and not C:\mail\net. Of two equal roots the first one stays.
    if (rest && (best == 0 || root.size() > best_root)) {
      best = drive.letter;
      best_root = root.size();
      // This view points into the local path, not into the root, which is gone after this round.
      best_rest = *rest;
    }
  }
  if (best == 0) {
    return {{}, Unconvertible::kNoDrive};
  }
  DosArea area{std::string(1, best) + ":\\", std::nullopt};
  for (char c : best_rest) {
    area.path += c == '/' ? '\\' : c;
  }
  // The path is kept beside the problem because the warning shows it and its length.
  if (area.path.size() > kLongestAreaPath) {
    area.problem = Unconvertible::kTooLong;
  }
  return area;
}

// Walks down from the top and takes each component as the disk spells it. From the first one that
// is not found, the rest is added as given, so the path is filled in even for a directory that
// does not exist; the identity is then left empty.
DiskDirectory FindDirectory(std::string_view host_dir) {
  std::string path = Normalized(host_dir);
  DiskDirectory found;
  std::string_view rest = path;
  std::string at;
  if (rest.starts_with('/')) {
    at = "/";
    rest.remove_prefix(1);
  }
  bool missing = false;
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find('/'), rest.size());
    std::string_view component = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    std::optional<std::string> entry;
    for (NameMatch match : kMatchOrder) {
      // The kinds of match are tried in their order and the first hit ends the search.
      if (!missing && !entry) {
        entry = FindHostEntry(at, component, match);
      }
    }
    if (entry) {
      at = *entry;
    } else {
      missing = true;
      at += (at.empty() || at.ends_with('/') ? "" : "/") + std::string(component);
    }
  }
  found.path = at.empty() ? path : at;
  struct stat st {};
  if (!missing && ::stat(found.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    found.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    found.real_path = RealPath(found.path);
  }
  return found;
}

std::string ShownPath(std::string_view path) {
  std::string shown = path.size() > kLongestShown
                          ? std::string(path.substr(0, kShownEnd)) + "..." +
                                std::string(path.substr(path.size() - kShownEnd))
                          : std::string(path);
  for (char& c : shown) {
    auto byte = static_cast<unsigned char>(c);
    // Control characters, line ends among them, become "?" so that a message stays on one line.
    if (byte < 32 || byte == 127) {
      c = '?';
    }
  }
  return shown;
}

// The parameters have been moved from once the members are set, so skip_used_ takes its size from
// skip_ and the body reads drives_.
AreaListConverter::AreaListConverter(DriveMap drives, const FrontAreas& front,
                                     std::vector<std::string> skip, Write write, Warn warn)
    : drives_(std::move(drives)),
      skip_(std::move(skip)),
      skip_used_(skip_.size(), false),
      write_(std::move(write)),
      warn_(std::move(warn)) {
  for (const MappedDrive& drive : drives_.drives) {
    std::string real = RealPath(drive.root);
    if (!real.empty()) {
      real_roots_.push_back(real);
    }
  }
  // Index 0 is netmail and 1 is bad in these arrays and in fronts_; Finish relies on that order.
  const std::optional<std::string>* given[] = {&front.netmail, &front.bad};
  const std::string_view tags[] = {"NETMAIL", "BAD"};
  for (std::size_t i = 0; i < 2; ++i) {
    fronts_[i].tag = tags[i];
    if (*given[i]) {
      fronts_[i].directory = FindDirectory(**given[i]);
      fronts_[i].key = KeyOf(*fronts_[i].directory);
    }
  }
}

// Two spellings or links that reach the same directory get the same device and inode key. A
// directory that is not there is compared by its path in lower case, and the prefix keeps such
// keys apart from the numeric ones.
std::string AreaListConverter::KeyOf(const DiskDirectory& directory) const {
  if (directory.identity) {
    return std::to_string(directory.identity->first) + ":" +
           std::to_string(directory.identity->second);
  }
  return "name:" + AsciiLower(directory.path);
}

bool AreaListConverter::LeadsOutside(const DiskDirectory& directory) const {
  if (!directory.identity) {
    return false;
  }
  for (const std::string& root : real_roots_) {
    // Both sides have their links resolved, so a drive root that is itself a link still counts as
    // inside.
    if (Below(directory.real_path, root)) {
      return false;
    }
  }
  return true;
}

bool AreaListConverter::IsSkipped(std::string_view rest) {
  std::string tag = FirstWord(rest);
  bool skipped = false;
  for (std::size_t i = 0; i < skip_.size(); ++i) {
    if (!tag.empty() && EqualIgnoringCase(tag, skip_[i])) {
      // The loop goes on after a match, so that a tag given twice is not reported as unused by
      // Finish.
      skip_used_[i] = true;
      skipped = true;
    }
  }
  return skipped;
}

void AreaListConverter::LeaveOut(std::int64_t line, std::string_view host_dir,
                                 const std::string& why) {
  warn_(Where(line) + ShownPath(host_dir) + ": " + why + "; left out");
}

void AreaListConverter::NoteArea(std::int64_t line, std::string_view host_dir,
                                 const std::string& path) {
  // Two are enough, because Finish warns about the first two slots alone.
  if (first_slots_.size() < 2) {
    first_slots_.push_back({line, std::string(host_dir), path});
  }
}

void AreaListConverter::Area(std::int64_t line, std::string_view host_dir, std::string_view rest) {
  rest = AfterBlanks(rest);
  // Skipped areas go first, so they cause no warnings about their paths.
  if (IsSkipped(rest)) {
    return;
  }
  DosArea area = ToDosArea(host_dir, drives_);
  if (area.problem) {
    LeaveOut(line, host_dir, Describe(*area.problem, area));
    return;
  }
  if (ReadsAsMore(rest)) {
    LeaveOut(line, host_dir,
             "the rest of its line holds \":\\\", a double quote or a control character, which "
             "the sweep would read as more than this area");
    return;
  }
  DiskDirectory directory = FindDirectory(host_dir);
  if (LeadsOutside(directory)) {
    LeaveOut(line, host_dir, Describe(Unconvertible::kOutsideDrives, area));
    return;
  }
  std::string key = KeyOf(directory);
  for (Front& front : fronts_) {
    // A front area is held for Finish instead of being written here. The first line that names it
    // supplies the text after its path; later ones are left out.
    if (front.directory && key == front.key) {
      if (front.rest) {
        LeaveOut(line, host_dir,
                 "the " + AsciiLower(front.tag) + " area again, which line " +
                     std::to_string(front.line) + " gave already");
      } else {
        front.rest = std::string(rest);
        front.line = line;
      }
      return;
    }
  }
  // Directories that do not exist have no identity and are not compared with each other.
  if (directory.identity && !seen_.insert(*directory.identity).second) {
    LeaveOut(line, host_dir, "the same directory as an area before it");
    return;
  }
  if (!area_seen_) {
    area_seen_ = true;
    // The offset is taken before the first area is written: after one other line of 20 characters
    // and its line end it is 22, so the front areas come after that line.
    list_.front_at = written_;
  }
  std::string text = area.path + " " + std::string(rest) + "\r\n";
  write_(text);
  written_ += text.size();
  ++list_.areas;
  NoteArea(line, host_dir, area.path);
}

void AreaListConverter::Other(std::int64_t line, std::string_view text) {
  if (ReadsAsMore(text)) {
    warn_(Where(line) +
          "holds \":\\\", a double quote or a control character but names no host directory, "
          "which the sweep could read as an area or the list's end; left out");
    return;
  }
  std::string out = std::string(text) + "\r\n";
  write_(out);
  // Other lines count as well, or the offset for the front areas would fall short.
  written_ += out.size();
}

void AreaListConverter::TextLine(std::int64_t line, std::string_view text) {
  std::string_view indented = AfterBlanks(text);
  if (!indented.starts_with('/')) {
    Other(line, text);
    return;
  }
  std::size_t word_end = std::min(indented.find_first_of(kBlanks), indented.size());
  std::string_view host_dir = indented.substr(0, word_end);
  // Tossers write a directory as it is named, blanks and all: when the words
  // up to a later blank name a directory, the line means that one.
  for (std::size_t blank = indented.find_first_of(kBlanks, word_end + 1);
       word_end < indented.size() && blank != std::string_view::npos;
       blank = indented.find_first_of(kBlanks, blank + 1)) {
    // For "/mail/my area TAG" this tries "/mail/my area". If that is a directory, converting
    // "/mail/my" would name the wrong one, so the line is left out.
    std::string longer(indented.substr(0, blank));
    struct stat st {};
    if (::stat(longer.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      LeaveOut(line, longer, Describe(Unconvertible::kBlank, {}));
      return;
    }
  }
  Area(line, host_dir, indented.substr(word_end));
}

ConvertedList AreaListConverter::Finish() {
  if (!area_seen_) {
    // Without a listed area the front lines belong after all that was written.
    list_.front_at = written_;
  }
  // Lists the areas in the order of the finished file: the front ones, then the first listed ones.
  std::vector<Slot> slots;
  for (Front& front : fronts_) {
    if (!front.directory) {
      continue;
    }
    DosArea area = ToDosArea(front.directory->path, drives_);
    if (!area.problem && LeadsOutside(*front.directory)) {
      area.problem = Unconvertible::kOutsideDrives;
    }
    if (area.problem) {
      LeaveOut(front.line, front.directory->path, Describe(*area.problem, area));
      continue;
    }
    // An area that the list never named gets its tag as the rest of its line, NETMAIL or BAD.
    list_.front += area.path + " " + front.rest.value_or(std::string(front.tag)) + "\r\n";
    slots.push_back({0, {}, {}});
  }
  slots.insert(slots.end(), first_slots_.begin(), first_slots_.end());
  std::string fix;
  // The advice names just the options that were not given; if both were, a front area must have
  // been left out for a listed one to move up.
  if (!fronts_[0].directory) {
    fix = "--netmail DIR";
  }
  if (!fronts_[1].directory) {
    fix += (fix.empty() ? "" : " and ") + std::string("--bad DIR");
  }
  fix = fix.empty() ? "the netmail or bad area given was left out"
                    : "name the netmail and bad areas with " + fix + " to put them first";
  // With only the netmail area given, it takes slot 1 and the first listed area lands in slot 2,
  // so that one is warned about with "--bad DIR".
  for (std::size_t slot = 0; slot < std::min<std::size_t>(slots.size(), 2); ++slot) {
    const Slot& s = slots[slot];
    if (s.line != 0) {
      warn_(Where(s.line) + ShownPath(s.host_dir) + " (" + ShownPath(s.path) + ") lands in slot " +
            std::to_string(slot + 1) + ", which the sweep never cleans: " + fix);
    }
  }
  for (std::size_t i = 0; i < skip_.size(); ++i) {
    // A tag that matched nothing is likely mistyped, and its area would have been converted after
    // all.
    if (!skip_used_[i]) {
      warn_("--skip " + ShownPath(skip_[i]) + ": no area has this tag");
    }
  }
  return list_;
}
