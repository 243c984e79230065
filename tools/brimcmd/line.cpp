/*
 * A single left-to-right pass over the line builds the commands. Parse takes plain characters into
 * the current word, and hands over at blanks and operators to EndWord, EndCommand and Redirect,
 * which share one position and one half-built command. Bad syntax only clears the ok flag, and the
 * scan still goes on to the end.
 */
#include "tools/brimcmd/line.h"

#include "dos/ascii_case.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool EndsTarget(char c) {
  return IsBlank(c) || c == '|' || c == '<' || c == '>';
}

// The fourth character must be a blank or the end, so "REMARK x" and "REM>x" are ordinary
// commands.
bool IsRemark(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) {
    ++start;
  }
  std::string_view rest = line.substr(start);
  return EqualIgnoringCase(rest.substr(0, 3), "REM") && (rest.size() == 3 || IsBlank(rest[3]));
}

class Parser {
 public:
  explicit Parser(std::string_view line) : line_(line) {}

  ParsedLine Parse() {
    while (pos_ < line_.size()) {
      char c = line_[pos_++];
      if (c == '"') {
        quoted_ = !quoted_;
        // A quote alone starts a word, so "" gives an empty word rather than none.
        in_word_ = true;
        raw_ += c;
      } else if (quoted_) {
        word_ += c;
        raw_ += c;
      } else if (IsBlank(c)) {
        EndWord();
        raw_ += c;
      } else if (c == '|') {
        EndCommand();
      } else if (c == '<' || c == '>') {
        EndWord();
        Redirect(c);
      } else {
        word_ += c;
        in_word_ = true;
        raw_ += c;
      }
    }
    EndCommand();
    // A lone command may be empty, but in a pipe each needs a word: "a || b" fails on its middle
    // one, and "a | >x" on its last.
    if (parsed_.commands.size() > 1) {
      for (const Command& command : parsed_.commands) {
        if (command.words.empty()) {
          parsed_.ok = false;
        }
      }
    }
    return parsed_;
  }

 private:
  void EndWord() {
    if (!in_word_) {
      return;
    }
    command_.words.push_back(std::move(word_));
    word_.clear();
    in_word_ = false;
    if (command_.words.size() == 1) {
      // Runs before the ending blank joins raw_: for "echo hi" this is 4, so the text starts at 5.
      name_end_ = raw_.size();
    }
  }

  void EndCommand() {
    EndWord();
    if (name_end_ < raw_.size()) {
      // One blank or tab ends the command word; the rest is its text.
      command_.text = raw_.substr(name_end_ + 1);
    }
    parsed_.commands.push_back(std::move(command_));
    command_ = Command();
    raw_.clear();
    name_end_ = std::string::npos;
  }

  void Redirect(char op) {
    // Only a second ">" directly after the first appends; "> >" leaves the first without a target.
    bool append = op == '>' && pos_ < line_.size() && line_[pos_] == '>';
    if (append) {
      ++pos_;
    }
    while (pos_ < line_.size() && IsBlank(line_[pos_])) {
      ++pos_;
    }
    std::string target;
    bool quoted = false;
    // Stops on the ending character without consuming it, so Parse handles it next. An unclosed
    // quote takes in the rest of the line.
    for (; pos_ < line_.size(); ++pos_) {
      char c = line_[pos_];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && EndsTarget(c)) {
        break;
      } else {
        target += c;
      }
    }
    if (target.empty()) {
      parsed_.ok = false;
    }
    if (op == '<') {
      command_.input = std::move(target);
    } else {
      command_.output = std::move(target);
      command_.append = append;
    }
  }

  std::string_view line_;
  std::size_t pos_ = 0;
  ParsedLine parsed_;
  Command command_;
  std::string word_;
  std::string raw_;
  std::size_t name_end_ = std::string::npos;
  bool in_word_ = false;
  bool quoted_ = false;
};

}  // namespace

ParsedLine ParseLine(std::string_view line) {
  if (IsRemark(line)) {
    return {true, {Command()}};
  }
  return Parser(line).Parse();
}
