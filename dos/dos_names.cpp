#include "dos/dos_names.h"

#include "dos/ascii_case.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// ASCII letters alone, whatever the locale: a drive is A to Z.
bool IsLetter(char c) {
  char upper = AsciiUpper(c);
  return upper >= 'A' && upper <= 'Z';
}

bool StartsWithDrive(std::string_view word) {
  return word.size() >= 2 && IsLetter(word[0]) && word[1] == ':';
}

}  // namespace

std::optional<DosName> ParseDosName(std::string_view name) {
  DosName parsed;
  if (name.size() >= 2 && name[1] == ':') {
    parsed.drive = AsciiUpper(name[0]);
    name.remove_prefix(2);
  }
  parsed.rooted = !name.empty() && IsSeparator(name.front());
  // Every ".." of a name that starts at a root is checked here, and only
  // here: no name may lead out of its drive.
  bool from_root = parsed.rooted || parsed.drive != 0;
  std::size_t depth = 0;
  while (true) {
    while (!name.empty() && IsSeparator(name.front())) {
      name.remove_prefix(1);
    }
    if (name.empty()) {
      return parsed;
    }
    std::size_t end = 0;
    while (end < name.size() && !IsSeparator(name[end])) {
      ++end;
    }
    std::string_view component = name.substr(0, end);
    name.remove_prefix(end);
    if (component == "..") {
      if (from_root && depth == 0) {
        return std::nullopt;
      }
      depth = depth == 0 ? 0 : depth - 1;
    } else if (component != ".") {
      ++depth;
    }
    parsed.components.push_back(component);
  }
}

bool IsDosPath(std::string_view word) {
  // A word that opens with a slash is a switch ("/D14", "/A/B") to DOS, or
  // here a host path: neither is a DOS name to look up.
  return StartsWithDrive(word) || word.find('\\') != std::string_view::npos ||
         (!word.starts_with('/') && word.find('/') != std::string_view::npos);
}

bool IsDriveAlone(std::string_view word) {
  return word.size() == 2 && StartsWithDrive(word);
}

bool IsNullDevice(std::string_view name) {
  std::optional<DosName> parsed = ParseDosName(name);
  if (!parsed || parsed->components.empty()) {
    return false;
  }
  std::string_view last = parsed->components.back();
  while (last.ends_with(':')) {
    last.remove_suffix(1);
  }
  last = last.substr(0, last.find('.'));
  return EqualIgnoringCase(last, "NUL");
}
