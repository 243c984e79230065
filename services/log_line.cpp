/*
 * Builds one log record as text: the time, then each field escaped so that the only raw tabs are
 * the separators and the only raw line feed is the last character. LogLine sends each field
 * through LogField, which copies readable text and escapes the rest, asking Utf8Length wherever a
 * byte is 0x80 or above. Nothing here keeps state between calls.
 */
#include "services/log_line.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  // The cast makes bytes from 0x80 up compare as 128 to 255 even where char is signed. `text` must
  // not be empty, since at(0) is read before any size is checked.
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continues = [&](std::size_t i) { return i < text.size() && (at(i) & 0xC0) == 0x80; };
  unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 80 would begin an overlong form, and F4 90 would go past U+10FFFF, the last code point.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (!continues(1) || at(1) < low || at(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!continues(i)) {
      return 0;
    }
  }
  return length;
}

void AppendHex(std::string& out, unsigned char byte) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

}  // namespace

std::string LogField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else if (byte >= 0x80) {
      std::size_t length = Utf8Length(text.substr(i));
      // U+0080-U+009F, the C1 controls, are C2 80 to C2 9F.
      bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
      // A malformed byte is escaped alone and the scan resumes at the very next one, so E2 96 at
      // the end of the text gives \xE2 and then \x96. A C1 control is well formed, so both of its
      // bytes go together.
      if (length == 0 || c1) {
        for (std::size_t j = 0; j < (c1 ? 2 : 1); ++j) {
          AppendHex(out, static_cast<unsigned char>(text[i + j]));
        }
        i += c1 ? 2 : 1;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    } else {
      out += text[i];
    }
    ++i;
  }
  return out;
}

std::string LogSeconds(std::chrono::nanoseconds taken) {
  char text[32];
  // 1,234,567,890 ns gives "1.235s": the value is rounded, not cut.
  std::snprintf(text, sizeof text, "%.3fs", std::chrono::duration<double>(taken).count());
  return text;
}

std::string LogLine(const std::tm& when, std::initializer_list<std::string_view> fields) {
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &when);
  std::string line = time;
  for (std::string_view field : fields) {
    // An empty field still gets its tab, so the fields after it keep their places.
    line += '\t';
    line += LogField(field);
  }
  line += '\n';
  return line;
}
