#include "tools/brimareas/convert.h"

#include "run/clean_pass.h"

namespace {

// The sweep takes a path only when a blank follows it within this many
// characters.
constexpr std::size_t kLongestPath = 44;

// Doubled slashes as one, no "." components and no slash at the end; "/"
// stays "/".
std::string Normalized(std::string_view path) {
  std::string out = path.starts_with('/') ? "/" : "";
  while (!path.empty()) {
    std::size_t end = std::min(path.find('/'), path.size());
    std::string_view component = path.substr(0, end);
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
  return path == ".." || path.starts_with("../") || path.ends_with("/..") ||
         path.find("/../") != std::string_view::npos;
}

// The part of `path` below `root`, without its leading slash, or nullopt when
// `root` is neither `path` nor one of its parents.
std::optional<std::string_view> Below(std::string_view path, std::string_view root) {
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
  if (rest.front() != '/') {
    return std::nullopt;
  }
  return rest.substr(1);
}

// A blank would end the path early, a comma the whole item, and a backslash
// would read as a separator.
bool CanStandInAreaList(std::string_view host_dir) {
  return IsSafeAreaPath(host_dir) && host_dir.find_first_of(" ,\\") == std::string_view::npos;
}

struct SourceLine {
  std::string_view text;
  bool is_area = false;
  std::string host_dir;   // normalized, for an area line
  std::string_view rest;  // from the separator after the path on
};

std::vector<SourceLine> SplitLines(std::string_view source) {
  std::vector<SourceLine> lines;
  while (!source.empty()) {
    std::size_t end = source.find('\n');
    std::string_view text = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    if (text.ends_with('\r')) {
      text.remove_suffix(1);
    }
    SourceLine line;
    line.text = text;
    // The sweep's reader drops the blanks before an item, and a tab there
    // would leave it an empty path; an area line goes without both.
    std::string_view indented = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    if (indented.starts_with('/')) {
      text = indented;
      std::size_t word_end = std::min(text.find(' '), text.size());
      word_end = std::min(word_end, text.find('\t'));
      line.is_area = true;
      line.host_dir = Normalized(text.substr(0, word_end));
      line.rest = text.substr(word_end);
    }
    lines.push_back(line);
  }
  return lines;
}

class ListWriter {
 public:
  ListWriter(const std::vector<DriveMapping>& drives, ConvertedList& out)
      : drives_(drives), out_(out) {}

  void Plain(std::string_view text) {
    out_.text += text;
    out_.text += "\r\n";
  }

  // An area line, or its report when it cannot be converted. A line with
  // nothing after its path gets a blank, without which the sweep would pass
  // it over.
  void Area(int line, const std::string& host_dir, std::string_view rest) {
    DosArea area = ToDosArea(host_dir, drives_);
    if (area.problem) {
      out_.left_out.push_back({line, host_dir, std::move(area)});
      return;
    }
    Plain(area.path + std::string(rest.empty() ? " " : rest));
    ++out_.areas;
  }

 private:
  const std::vector<DriveMapping>& drives_;
  ConvertedList& out_;
};

}  // namespace

std::vector<DriveMapping> DriveMappings(const Environment& environment) {
  std::vector<DriveMapping> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto root = EnvironmentValue(environment, std::string("DOS_DRIVE_") + letter);
    if (root && !root->empty()) {
      drives.push_back({letter, Normalized(*root)});
    }
  }
  return drives;
}

DosArea ToDosArea(std::string_view host_dir, const std::vector<DriveMapping>& drives) {
  std::string path = Normalized(host_dir);
  if (!CanStandInAreaList(path)) {
    return {{}, Unconvertible::kUnsafe};
  }
  if (Climbs(path)) {
    return {{}, Unconvertible::kClimbs};
  }
  const DriveMapping* best = nullptr;
  std::string_view best_rest;
  for (const DriveMapping& drive : drives) {
    auto rest = Below(path, drive.root);
    if (rest && (best == nullptr || drive.root.size() > best->root.size())) {
      best = &drive;
      best_rest = *rest;
    }
  }
  if (best == nullptr) {
    return {{}, Unconvertible::kNoDrive};
  }
  DosArea area{std::string(1, best->letter) + ":\\", std::nullopt};
  for (char c : best_rest) {
    area.path += c == '/' ? '\\' : c;
  }
  if (area.path.size() > kLongestPath) {
    area.problem = Unconvertible::kTooLong;
  }
  return area;
}

ConvertedList ConvertAreaList(std::string_view source, const std::vector<DriveMapping>& drives,
                              const FrontAreas& front) {
  std::vector<SourceLine> lines = SplitLines(source);
  ConvertedList out;
  ListWriter writer(drives, out);

  struct Front {
    std::optional<std::string> host_dir;
    std::string_view tag;
    const SourceLine* line = nullptr;
  } fronts[] = {{front.netmail, " NETMAIL"}, {front.bad, " BAD"}};
  for (Front& f : fronts) {
    if (!f.host_dir) {
      continue;
    }
    f.host_dir = Normalized(*f.host_dir);
    for (const SourceLine& line : lines) {
      if (line.is_area && line.host_dir == *f.host_dir) {
        f.line = &line;
        break;
      }
    }
  }
  auto is_front = [&](const SourceLine& line) {
    return &line == fronts[0].line || &line == fronts[1].line;
  };
  auto line_number = [&](const SourceLine& line) {
    return static_cast<int>(&line - lines.data()) + 1;
  };

  bool fronts_written = false;
  auto write_fronts = [&] {
    for (const Front& f : fronts) {
      if (f.line != nullptr) {
        writer.Area(line_number(*f.line), f.line->host_dir, f.line->rest);
      } else if (f.host_dir) {
        writer.Area(0, *f.host_dir, f.tag);
      }
    }
    fronts_written = true;
  };
  for (const SourceLine& line : lines) {
    if (!line.is_area) {
      writer.Plain(line.text);
      continue;
    }
    if (!fronts_written) {
      write_fronts();
    }
    if (!is_front(line)) {
      writer.Area(line_number(line), line.host_dir, line.rest);
    }
  }
  if (!fronts_written) {
    write_fronts();
  }
  return out;
}

std::string DescribeLeftOut(const LeftOut& left_out) {
  std::string text = left_out.line > 0 ? "line " + std::to_string(left_out.line) + ": "
                                       : std::string("area given by an option: ");
  text += left_out.host_dir + ": ";
  switch (*left_out.area.problem) {
    case Unconvertible::kUnsafe:
      text += "holds a blank, comma or backslash, or a character unsafe in a command line";
      break;
    case Unconvertible::kClimbs:
      text += "holds a \"..\" component, which DOS names and the host can read differently";
      break;
    case Unconvertible::kNoDrive:
      text += "no DOS drive maps this directory (set DOS_DRIVE_X to it or a parent)";
      break;
    case Unconvertible::kTooLong:
      text += "its DOS path " + left_out.area.path + " has " +
              std::to_string(left_out.area.path.size()) + " characters; the sweep takes at most 44";
      break;
  }
  return text;
}
