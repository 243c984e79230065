#pragma once

#include <optional>

#include "platform/environment.h"

/// What the interpreter keeps from one command to the next.
struct Session {
  /// The environment of every program it starts, and the drive mapping of
  /// its file names.
  Environment environment;
  /// ECHO ON or OFF: whether the prompt is shown.
  bool echo = true;
  /// Set by EXIT: the status to end with.
  std::optional<int> exit_status;
};
