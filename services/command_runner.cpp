#include "services/command_runner.h"

#include <algorithm>

std::string BuildCommandTail(std::string_view text) {
  std::string tail;
  if (text.empty()) {
    tail.push_back('\0');
  } else {
    // A text of more than 252 characters has more bytes than the count can
    // say; the count then stays at its largest and the tail still carries
    // the whole text, which a reader finds by the carriage return.
    std::size_t count = std::min<std::size_t>(text.size() + 3, 255);
    tail.push_back(static_cast<char>(count));
    tail += "/C ";
    tail += text;
  }
  tail += '\r';
  tail += '\0';
  return tail;
}

std::optional<std::string> FindInterpreter(const Environment& environment) {
  for (std::string_view entry : environment) {
    if (!SameEnvironmentName(entry.substr(0, 7), "COMSPEC")) {
      continue;
    }
    if (entry.size() == 7) {
      // The bare name has nothing after its eighth character: an empty name.
      return std::string();
    }
    if (entry[7] != '=' && entry[7] != ' ') {
      continue;
    }
    std::string_view name = entry.substr(8);
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    return std::string(name);
  }
  return std::nullopt;
}

CommandRunner::CommandRunner(ProcessStarter& starter, Handlers& handlers, Console& console,
                             ErrorState& errors, const Environment& environment, SweepLog& log)
    : starter_(starter),
      handlers_(handlers),
      console_(console),
      errors_(errors),
      environment_(environment),
      log_(log) {}

void CommandRunner::RunCommandLine(std::string_view text, Site site) {
  std::chrono::nanoseconds mark = log_.Mark();
  std::optional<std::string> interpreter = FindInterpreter(environment_);
  if (!interpreter) {
    log_.Command(text, std::nullopt, mark);
    errors_.Raise(kIllegalFunctionCall, site);
  }
  // The text goes whole: cut short, a cleaning command would lose its area's
  // path and its " >nul" and run on another directory.
  std::string tail = BuildCommandTail(text);

  handlers_.Withdraw();
  console_.ReleaseScreen();
  int exit_status = -1;
  CallResult result = starter_.StartAndWait(*interpreter, tail, environment_, &exit_status);
  handlers_.Install();
  console_.ReclaimScreen();
  log_.Command(text, result.failed ? std::nullopt : std::optional<int>(exit_status), mark);

  // A fault recorded while the interpreter started or ran outweighs the
  // start's own outcome; Check gives it first.
  errors_.Check(result, site);
}
