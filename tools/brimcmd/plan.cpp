/*
 * Turns a parsed line into steps, looking up the names before anything runs. One Names object
 * serves the whole line, so the case choices of its commands gather in one list, copied into the
 * plan after the last step. A failed step keeps what was found before the failure, and the
 * commands after it are still planned.
 */
#include "tools/brimcmd/plan.h"

#include "tools/brimcmd/builtins.h"

namespace {

// Finds one redirection; false, with the step's failure set, when its file
// cannot be found.
bool Redirect(std::string_view op, const std::string& name, Names& names, Step& step) {
  HostName host = op == "<" ? names.File(name) : names.ForWriting(name);
  if (!host.status.Succeeded()) {
    step.failure = Refusal(LookupFailure(host.status), name);
    return false;
  }
  step.redirections.push_back({std::string(op), name, host.path, host.root});
  return true;
}

Step PlanStep(const Command& command, Names& names) {
  Step step;
  if (!command.words.empty()) {
    step.word = command.words.front();
  }
  // Input comes before output, and the first failure ends the step: if neither file can be found,
  // only the input is reported and the command word is not looked up.
  if (!command.input.empty() && !Redirect("<", command.input, names, step)) {
    return step;
  }
  if (!command.output.empty() &&
      !Redirect(command.append ? ">>" : ">", command.output, names, step)) {
    return step;
  }
  // A line such as >nul ends here, as a step with a redirection and no failure.
  if (command.words.empty()) {
    return step;
  }
  // Built-ins go first, so a word that FindBuiltin knows never reaches the program lookup.
  if (const BuiltinCommand* builtin = FindBuiltin(step.word)) {
    BuiltinPlan plan = builtin->plan(command, names);
    step.paths = std::move(plan.paths);
    step.action = std::move(plan.action);
    step.failure = std::move(plan.failure);
    step.acts_in_dry_run = builtin->acts_in_dry_run;
    return step;
  }
  std::optional<std::string> program = names.Program(step.word);
  if (!program) {
    step.failure = Refusal("Bad command or file name", step.word);
    return step;
  }
  step.program = std::move(*program);
  // The command word goes in unconverted, and the loop therefore starts at 1.
  step.arguments.push_back(step.word);
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    step.arguments.push_back(names.Argument(command.words[i]));
  }
  return step;
}

}  // namespace

Plan MakePlan(const ParsedLine& parsed, const Environment& environment, bool note_case_choices) {
  Plan plan;
  if (!parsed.ok) {
    plan.failure = Refusal("The syntax of the command is incorrect.");
    return plan;
  }
  Names names(environment, note_case_choices);
  for (const Command& command : parsed.commands) {
    plan.steps.push_back(PlanStep(command, names));
  }
  plan.case_choices = names.CaseChoices();
  return plan;
}
