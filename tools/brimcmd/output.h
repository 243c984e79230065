#pragma once

#include <string_view>

/// The status of a command that could not be carried out.
inline constexpr int kCommandFailed = 1;

/// Tells the operator of a failure on standard error: `message`, then
/// " - " and `name` when a name is given, then a line end.
void Complain(std::string_view message, std::string_view name = {});

/// Complains as Complain does and gives kCommandFailed.
int Fail(std::string_view message, std::string_view name = {});

/// Complains of a host failure, "`what` `name`: " and the text of the errno
/// `err` (without the name when there is none), and gives kCommandFailed.
int FailErrno(std::string_view what, std::string_view name, int err);
