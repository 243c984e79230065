#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The status of a command that could not be carried out.
inline constexpr int kCommandFailed = 1;

/// Why a command could not be carried out, told twice: to the operator on
/// standard error, with the names as written, and to the log, with the host
/// paths they led to where they were found.
struct Failure {
  std::string told;
  std::string logged;

  bool operator==(const Failure&) const = default;
};

/// A refusal: `message`, then " - " and the name concerned when there is
/// one: `name` as written for the operator, `host` (when not empty) for the
/// log.
Failure Refusal(std::string_view message, std::string_view name = {}, std::string_view host = {});

/// A host call that failed: "`what` `name`: " and the text of the errno
/// `err` (without the name when there is none), the log naming `host` in
/// place of `name` when it is not empty.
Failure HostError(std::string_view what, std::string_view name, std::string_view host, int err);

/// Tells the operator of a failure on standard error, with a line end.
void Complain(const Failure& failure);

/// How a command ended: its status, and why when it could not be carried
/// out.
struct Outcome {
  int status = 0;
  std::optional<Failure> failure;

  /// A command that could not be carried out: kCommandFailed and `why`.
  static Outcome Failed(Failure why) { return {kCommandFailed, std::move(why)}; }
};
