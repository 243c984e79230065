#include "tools/brimareas/crashmail_prefs.h"

#include "dos/ascii_case.h"

std::vector<std::string> PrefsWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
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
