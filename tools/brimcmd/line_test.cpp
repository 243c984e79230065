/*
 * Checks the parser through its public function alone, with one table of lines that must parse and
 * one list of lines that must not. The helpers build the expected commands from the inside out,
 * words first and redirections around them, and whole commands are compared, so a stray blank in
 * the text fails a case too.
 */
#include "tools/brimcmd/line.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* line;
  std::vector<Command> commands;
};

// The text is given apart from the words because it keeps quotes and blanks: "echo a >> log"
// expects "a " with the blank that stood before the operator. It stays empty for a command of one
// word.
Command Words(std::vector<std::string> words, std::string text = {}) {
  return {std::move(words), std::move(text), {}, {}, false};
}

// Takes and returns the command by value, so that it can wrap From when a case redirects both
// ways.
Command To(Command command, std::string output, bool append = false) {
  command.output = std::move(output);
  command.append = append;
  return command;
}

Command From(Command command, std::string input) {
  command.input = std::move(input);
  return command;
}

TEST(ParseLineTest, SplitsWordsRedirectionsAndPipes) {
  const Case cases[] = {
      {"PURGE /D14 C:\\MSGS\\TECH >nul",
       {To(Words({"PURGE", "/D14", "C:\\MSGS\\TECH"}, "/D14 C:\\MSGS\\TECH "), "nul")}},
      {"Copy C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread >nul",
       {To(Words({"Copy", "C:\\NODE\\BSWP.DAT", "C:\\MSGS\\TECH\\Lastread"},
                 "C:\\NODE\\BSWP.DAT C:\\MSGS\\TECH\\Lastread "),
           "nul")}},
      // An empty command whose output is discarded.
      {" >nul", {To(Words({}, ""), "nul")}},
      {"", {Words({})}},
      {"  \t ", {Words({})}},
      // Operators need no blank on either side.
      {"echo hi>out.txt", {To(Words({"echo", "hi"}, "hi"), "out.txt")}},
      {"echo a >> log", {To(Words({"echo", "a"}, "a "), "log", true)}},
      {"sort<in.txt >out.txt", {To(From(Words({"sort"}), "in.txt"), "out.txt")}},
      {">a >b echo x", {To(Words({"echo", "x"}, "x"), "b")}},
      {"echo  two  blanks\tand tab",
       {Words({"echo", "two", "blanks", "and", "tab"}, " two  blanks\tand tab")}},
      // Quotes group and go; what they hold is no syntax.
      {"type \"my file.txt\"", {Words({"type", "my file.txt"}, "\"my file.txt\"")}},
      {"a\"b c\"d", {Words({"ab cd"})}},
      {"x \"\"", {Words({"x", ""}, "\"\"")}},
      {"echo \"a|b >c\" > \"x y\"", {To(Words({"echo", "a|b >c"}, "\"a|b >c\" "), "x y")}},
      {"type x | sort | more >nul",
       {Words({"type", "x"}, "x "), Words({"sort"}), To(Words({"more"}, ""), "nul")}},
      // A remark is no command, whatever it holds.
      {"rem anything | > here", {Words({})}},
      {"  REM", {Words({})}},
      {"REMARK x", {Words({"REMARK", "x"}, "x")}},
      // Nothing else is special.
      {"echo %PATH% *.msg $HOME `x` ;&",
       {Words({"echo", "%PATH%", "*.msg", "$HOME", "`x`", ";&"}, "%PATH% *.msg $HOME `x` ;&")}},
  };
  for (const Case& c : cases) {
    ParsedLine parsed = ParseLine(c.line);
    // Expectations do not stop the loop, and the line printed with a failure tells which row
    // broke.
    EXPECT_TRUE(parsed.ok) << c.line;
    EXPECT_EQ(parsed.commands, c.commands) << c.line;
  }
}

TEST(ParseLineTest, RefusesBrokenSyntax) {
  // These fail in two ways: a redirection whose name is empty, even when written as a quoted "",
  // and a pipe with a wordless command, such as the middle of "a || b".
  for (const char* line : {"echo >", "echo a >> ", "sort <", "a |", "| b", "a || b", "> \"\""}) {
    EXPECT_FALSE(ParseLine(line).ok) << line;
  }
}

}  // namespace
