#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "platform/environment.h"
#include "tools/brimcmd/builtin_plan.h"
#include "tools/brimcmd/line.h"
#include "tools/brimcmd/output.h"

/// A redirection with its file found.
struct Redirection {
  /// "<", ">" or ">>".
  std::string op;
  /// The file's name as written.
  std::string name;
  /// Its host path, and the directory it is opened beneath (see HostName).
  std::string host;
  std::string root;
};

/// One command of a plan: what is to run, with every name found.
struct Step {
  /// The command word as written; empty for a command with no words.
  std::string word;
  /// The host path of the program the command names; empty for a built-in
  /// or a command that cannot be carried out.
  std::string program;
  /// The program's arguments as it gets them, the command word as written
  /// first and DOS paths among the rest turned into host paths.
  std::vector<std::string> arguments;
  /// A built-in's action, and the host paths it works on.
  Action action;
  std::vector<std::string> paths;
  /// Whether the built-in acts in a dry run (see BuiltinCommand in
  /// builtins.h).
  bool acts_in_dry_run = false;
  /// The redirections found, in the order "<" then ">" or ">>".
  std::vector<Redirection> redirections;
  /// Why the command cannot be carried out, when it cannot.
  std::optional<Failure> failure;
};

/// What a command line comes to before anything of it is carried out.
struct Plan {
  /// Set when the line breaks the syntax; there are no steps then.
  std::optional<Failure> failure;
  /// The commands of the line, joined by pipes; one for a line without.
  std::vector<Step> steps;
  /// The name lookups of the line that took one of several host entries
  /// differing only in letter case, when they were to be noted.
  std::vector<CaseChoice> case_choices;
};

/// Finds every name of a line taken apart: for each command its
/// redirections ("<" as Names::File finds a file, ">" and ">>" as
/// Names::ForWriting does), then its built-in (see FindBuiltin) or its program (see
/// FindProgram), with the host paths of its arguments (see Names::Argument).
/// A name that cannot be found makes that command's failure ("Bad command or
/// file name - <word>" for a command word that names nothing) and ends its
/// planning. Nothing is started, written or changed. With
/// `note_case_choices`, the plan says which names took one of several host
/// entries.
Plan MakePlan(const ParsedLine& parsed, const Environment& environment, bool note_case_choices);
