/*
 * Takes configuration lines apart into words, reads an area from the words by their position, and
 * sorts the areas into those to list, those to put first and notes on those passed over. Nothing
 * is kept from one call to the next. ListPrefsAreas needs the areas in the file's order, since the
 * first netmail area and the first bad area win.
 */
#include "tools/brimareas/crashmail_prefs.h"

#include "dos/ascii_case.h"

std::vector<std::string> PrefsWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  // Reads line[i] unchecked, so each use must test i against the size first.
  auto blank = [&] { return line[i] == ' ' || line[i] == '\t'; };
  while (true) {
    while (i < line.size() && blank()) {
      ++i;
    }
    if (i == line.size()) {
      break;
    }
    bool quoted = line[i] == '"';
    i += quoted ? 1 : 0;
    std::string word;
    while (i < line.size() && (quoted ? line[i] != '"' : !blank())) {
      // A backslash that ends the line has nothing to take and stays as itself.
      if (line[i] == '\\' && i + 1 < line.size()) {
        ++i;
      }
      word += line[i++];
    }
    // The closing quote ends the word, whatever follows it.
    i += quoted && i < line.size() ? 1 : 0;
    if (words.empty() && !quoted && word.starts_with(';')) {
      break;
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::optional<PrefsArea> ReadPrefsArea(std::int64_t line, std::string_view text) {
  std::vector<std::string> words = PrefsWords(text);
  if (words.size() < 3) {
    return std::nullopt;
  }
  PrefsArea area;
  std::string keyword = AsciiUpper(words[0]);
  if (keyword == "NETMAIL") {
    area.kind = PrefsArea::Kind::kNetmail;
  } else if (keyword == "AREA") {
    area.kind = PrefsArea::Kind::kEcho;
  } else if (keyword == "LOCALAREA") {
    area.kind = PrefsArea::Kind::kLocal;
  } else {
    return std::nullopt;
  }
  area.line = line;
  area.tag = words[1];
  // With four words the base and path stay empty, so IsMsgArea is false; words after the fifth are
  // ignored.
  if (words.size() >= 5) {
    area.base = words[3];
    area.path = words[4];
  }
  return area;
}

bool IsMsgArea(const PrefsArea& area) {
  return EqualIgnoringCase(area.base, "MSG") && !area.path.empty();
}

bool IsBadArea(const PrefsArea& area) {
  return area.kind == PrefsArea::Kind::kEcho && EqualIgnoringCase(area.tag, "BAD");
}

PrefsList ListPrefsAreas(const std::vector<PrefsArea>& areas, const FrontAreas& given) {
  // Starting from `given` lets its bad area win: front.bad is then set already, and the
  // configuration's own is merely listed.
  PrefsList list{given, {}, {}};
  bool netmail_listed = false;
  for (const PrefsArea& area : areas) {
    std::string where = "line " + std::to_string(area.line) + ": " + ShownPath(area.tag);
    if (!IsMsgArea(area)) {
      // An area with an empty base is dropped without a note.
      if (EqualIgnoringCase(area.base, "JAM")) {
        list.notes.push_back(where +
                             " is a JAM area, passed over: the sweep cleans *.msg areas only");
      }
      continue;
    }
    if (area.kind == PrefsArea::Kind::kNetmail) {
      // Only the netmail area in slot 1 belongs in the list: the sweep would
      // clean any other.
      if (netmail_listed || given.netmail) {
        list.notes.push_back(where + " is a netmail area besides the first one, passed over");
        continue;
      }
      netmail_listed = true;
      list.front.netmail = area.path;
    } else if (IsBadArea(area) && !list.front.bad) {
      list.front.bad = area.path;
    }
    list.listed.push_back(area);
  }
  return list;
}
