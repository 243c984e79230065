#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A program's environment: its NAME=VALUE entries, in their order.
using Environment = std::vector<std::string>;

/// This process's own environment. On Windows, whose names are blind to case,
/// the names come upper-cased ("ComSpec" as COMSPEC), the values unchanged.
Environment ProgramEnvironment();

/// The value of the first entry whose name is exactly `name`, or nullopt.
std::optional<std::string_view> EnvironmentValue(const Environment& environment,
                                                 std::string_view name);

/// The same value, or an empty text when there is none: for the settings
/// whose absence and emptiness mean the same.
std::string_view EnvironmentValueOrEmpty(const Environment& environment, std::string_view name);
