#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A program's environment: its NAME=VALUE entries, in their order.
using Environment = std::vector<std::string>;

/// This process's own environment, every entry as the system gave it.
Environment ProgramEnvironment();

/// Whether `a` and `b` name the same variable on this platform: on Windows,
/// whose names are blind to case, whatever their letter case ("ComSpec" is
/// COMSPEC); elsewhere only when they are the same bytes.
bool SameEnvironmentName(std::string_view a, std::string_view b);

/// The value of the first entry whose name is `name` (see
/// SameEnvironmentName), or nullopt.
std::optional<std::string_view> EnvironmentValue(const Environment& environment,
                                                 std::string_view name);

/// The same value, or an empty text when there is none: for the settings
/// whose absence and emptiness mean the same.
std::string_view EnvironmentValueOrEmpty(const Environment& environment, std::string_view name);
