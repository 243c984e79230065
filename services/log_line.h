#pragma once

#include <chrono>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

// The conventions every log of these programs keeps: one record a line, its
// fields separated by tabs, the local time first.

/// `text` as a log field shows it, so that a field never holds a tab or a
/// line end and every byte can be read back: a backslash is doubled; tab,
/// line feed and carriage return are \t, \n and \r; every other control
/// character (0x00-0x1F, 0x7F, and U+0080-U+009F written in UTF-8) and every
/// byte that is not part of well-formed UTF-8 is \xNN, upper-case hex. Other
/// text stands, so that UTF-8 names read as they are.
std::string LogField(std::string_view text);

/// A time taken as a log field shows it: seconds to the millisecond, "N.NNNs".
std::string LogSeconds(std::chrono::nanoseconds taken);

/// One log line: `when` as "YYYY-MM-DD HH:MM:SS", then each of `fields`
/// through LogField, all separated by tabs and ended by a line feed.
std::string LogLine(const std::tm& when, std::initializer_list<std::string_view> fields);
