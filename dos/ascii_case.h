#pragma once

#include <string>
#include <string_view>

// ASCII letter case as DOS names and command words know it: only A to Z and
// a to z change, whatever the locale; every other byte stands as it is.

/// `c` in upper case.
char AsciiUpper(char c);

/// `text` in upper case.
std::string AsciiUpper(std::string_view text);

/// `text` in lower case.
std::string AsciiLower(std::string_view text);

/// True when `a` and `b` differ in letter case at most.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

/// Less than, equal to or greater than 0 as `a` sorts before, with or after
/// `b` when letters are compared in upper case and bytes as unsigned.
int CompareIgnoringCase(std::string_view a, std::string_view b);
