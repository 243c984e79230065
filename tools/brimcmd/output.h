#pragma once

#include <string_view>

/// Writes all of `text` to the descriptor `fd`; false when a write fails.
bool WriteAll(int fd, std::string_view text);

/// Tells the operator of a failure on standard error: `message`, then
/// " - " and `name` when a name is given, then a line end.
void Complain(std::string_view message, std::string_view name = {});
