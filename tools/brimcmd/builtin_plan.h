#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/brimcmd/output.h"
#include "tools/brimcmd/session.h"

/// What a built-in command does once its names are found: acts, on the
/// session or the disk, writing its output to `out`.
using Action = std::function<Outcome(Session& session, int out)>;

/// A built-in command with its names found: the host paths it works on, and
/// either its action or why it cannot be carried out.
struct BuiltinPlan {
  std::vector<std::string> paths;
  Action action;
  std::optional<Failure> failure;
};
