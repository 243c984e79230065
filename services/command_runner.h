#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/handlers.h"
#include "platform/process.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/sweep_log.h"

/// The command tail for a command text of any length: a count byte, "/C", a
/// blank, the text, a carriage return and a zero byte; for an empty text, a
/// count of 0, a carriage return and a zero byte. The count is the text's
/// length plus 3, at most 255: a text of more than 252 characters is still
/// carried whole, and its end is found by the carriage return.
std::string BuildCommandTail(std::string_view text);

/// The command interpreter's name from the first entry whose first seven
/// characters name COMSPEC (see SameEnvironmentName: on Windows whatever
/// their case) and whose eighth is "=" or a blank: the rest of
/// the entry, leading blanks removed. An entry of "COMSPEC" alone matches and
/// gives an empty name. nullopt when no entry matches.
std::optional<std::string> FindInterpreter(const Environment& environment);

/// Runs command lines through the interpreter named by COMSPEC, handing it the
/// screen while it runs, and logs each one with the interpreter's exit status
/// and the time it took. Never looks at what the command achieved.
class CommandRunner {
 public:
  CommandRunner(ProcessStarter& starter, Handlers& handlers, Console& console, ErrorState& errors,
                const Environment& environment, SweepLog& log);

  /// Runs `text`, whole whatever its length, and returns when the
  /// interpreter has ended. Errors at `site`: 5 when there is no COMSPEC
  /// (nothing else done), else the translated error of a failed start, raised
  /// after the screen and the handlers have been taken back; the log then
  /// has the text as not started.
  void RunCommandLine(std::string_view text, Site site);

 private:
  ProcessStarter& starter_;
  Handlers& handlers_;
  Console& console_;
  ErrorState& errors_;
  const Environment& environment_;
  SweepLog& log_;
};
