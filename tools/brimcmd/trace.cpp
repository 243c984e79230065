/*
 * Collects what a command line runs into a LineTrace, call by call, and formats it as one log
 * line. TraceCommand opens an entry and the later calls fill the newest one, so it must come first
 * for each command. A null trace turns recording off, which spares callers a test. Words are
 * quoted first and the whole field is escaped afterwards, so that a tab in the finished line can
 * only be a separator.
 */
#include "tools/brimcmd/trace.h"

#include <cstdio>

namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed, and a byte such as 0xC2 would then be negative and count as below
    // 32. As unsigned it passes through unchanged, which keeps UTF-8 text readable.
    auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 32 || byte == 127) {
      // Room for four characters and the closing zero: byte 27 becomes \x1B.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string WhatRan(const LineTrace& trace) {
  std::string text;
  for (const TracedCommand& command : trace.commands) {
    if (!text.empty()) {
      text += " | ";
    }
    std::string part;
    for (const std::string& word : command.words) {
      part += (part.empty() ? "" : " ") + LogWord(word);
    }
    // Tests the words, not the text, and leaves the redirections to follow: a lone >/dev/null
    // gives "(empty) >/dev/null".
    if (command.words.empty()) {
      part = "(empty)";
    } else if (command.not_found) {
      part += " (not found)";
    }
    for (const std::string& redirection : command.redirections) {
      part += " " + LogWord(redirection);
    }
    text += part;
  }
  for (const CaseChoice& choice : trace.case_choices) {
    text += " [case: " + LogWord(choice.chosen) + " over ";
    for (std::size_t i = 0; i < choice.others.size(); ++i) {
      text += (i > 0 ? ", " : "") + LogWord(choice.others[i]);
    }
    text += "]";
  }
  return text;
}

}  // namespace

void TraceCommand(LineTrace* trace) {
  if (trace != nullptr) {
    trace->commands.emplace_back();
  }
}

void TraceWord(LineTrace* trace, std::string_view word) {
  // Calling back() on an empty list is undefined, so a word that comes before any command is
  // dropped.
  if (trace != nullptr && !trace->commands.empty()) {
    trace->commands.back().words.emplace_back(word);
  }
}

void TraceRedirection(LineTrace* trace, std::string_view op, std::string_view path) {
  if (trace != nullptr && !trace->commands.empty()) {
    trace->commands.back().redirections.push_back(std::string(op) + std::string(path));
  }
}

void TraceNotFound(LineTrace* trace) {
  if (trace != nullptr && !trace->commands.empty()) {
    trace->commands.back().not_found = true;
  }
}

std::vector<CaseChoice>* CaseChoicesOf(LineTrace* trace) {
  // The pointer leads into the trace itself, so it must not be used after the trace is gone.
  return trace == nullptr ? nullptr : &trace->case_choices;
}

std::string LogWord(std::string_view word) {
  // A backslash is not among these characters, so C:\X stays bare, while a "b" becomes "a \"b\"".
  if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(word);
  }
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string FormatLogLine(const std::tm& started, std::string_view line, const LineTrace& trace,
                          std::optional<int> status, std::chrono::nanoseconds taken) {
  char when[32];
  // A four-digit year makes 19 characters, which fit the buffer with their closing zero.
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &started);
  char seconds[32];
  // Rounds to the nearest millisecond: 1,234,567,890 nanoseconds give 1.235s.
  std::snprintf(seconds, sizeof seconds, "%.3fs", std::chrono::duration<double>(taken).count());
  std::string outcome = status ? "exit " + std::to_string(*status) : "dry run";
  return std::string(when) + "\t" + Escaped(line) + "\t" + Escaped(WhatRan(trace)) + "\t" +
         outcome + "\t" + seconds + "\n";
}
