/*
 * Renders a plan and its outcome as text for the log. DescribePlan joins the steps and appends the
 * case choices, and FormatLogLine hands that text to LogLine with the raw command line and an
 * outcome the caller has already worded. Quoting here only marks where a word begins and ends;
 * escaping the fields is left to LogLine.
 */
#include "tools/brimcmd/report.h"

#include "services/log_line.h"

namespace {

std::string DescribeStep(const Step& step) {
  std::vector<std::string_view> words;
  if (!step.program.empty()) {
    words.emplace_back(step.program);
    // The host path takes the place of the first argument, so a step with a program must have at
    // least one argument for begin() + 1 to be valid.
    words.insert(words.end(), step.arguments.begin() + 1, step.arguments.end());
  } else if (!step.word.empty()) {
    words.emplace_back(step.word);
    words.insert(words.end(), step.paths.begin(), step.paths.end());
  }
  std::string text;
  for (std::string_view word : words) {
    // LogWord turns even an empty word into a pair of quotes, so an empty text does mean that this
    // is the first word.
    text += (text.empty() ? "" : " ") + LogWord(word);
  }
  if (words.empty()) {
    text = "(empty)";
  }
  for (const Redirection& redirection : step.redirections) {
    // Operator and path are quoted as one word, as in ">>/srv/out file".
    text += " " + LogWord(redirection.op + redirection.host);
  }
  return text;
}

}  // namespace

std::string DescribePlan(const Plan& plan) {
  std::string text;
  for (const Step& step : plan.steps) {
    text += (text.empty() ? "" : " | ") + DescribeStep(step);
  }
  for (const CaseChoice& choice : plan.case_choices) {
    text += " [case: " + LogWord(choice.chosen) + " over ";
    for (std::size_t i = 0; i < choice.others.size(); ++i) {
      text += (i > 0 ? ", " : "") + LogWord(choice.others[i]);
    }
    text += "]";
  }
  return text;
}

std::string DescribeOutcome(std::optional<int> status, const std::vector<Failure>& failures) {
  std::string text = status ? "exit " + std::to_string(*status) : "dry run";
  for (std::size_t i = 0; i < failures.size(); ++i) {
    text += (i == 0 ? ": " : "; ") + failures[i].logged;
  }
  return text;
}

std::string LogWord(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(word);
  }
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string FormatLogLine(const std::tm& started, std::string_view line, const Plan& plan,
                          std::string_view outcome, std::chrono::nanoseconds taken) {
  return LogLine(started, {line, DescribePlan(plan), outcome, LogSeconds(taken)});
}
