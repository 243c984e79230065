#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "platform/environment.h"

/// The lookups of the names of one command line: the one place where its
/// words become host paths.
class Names {
 public:
  /// With `note_case_choices`, each name that took one of several host
  /// entries differing only in letter case is noted (see CaseChoices), at the
  /// cost of a directory scan per component of every name.
  Names(const Environment& environment, bool note_case_choices)
      : environment_(environment), notes_(note_case_choices ? &choices_ : nullptr) {}
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;

  /// The host file that a file name of a command line names: /dev/null for
  /// the null device, else the name found through the DOS-name mapping (see
  /// ResolveDosName).
  HostName File(std::string_view name);

  /// As File, for a file about to be created: a missing last component
  /// keeps its name as written.
  HostName NewFile(std::string_view name);

  /// As File, for a file that may be created by opening it for writing, as a
  /// redirection or a program opens it: a missing last component keeps its
  /// name as written, and a link there is followed, into the drives only
  /// (see ResolveDosNameForProgram).
  HostName ForWriting(std::string_view name);

  /// As NewFile, for the entry named `leaf` (a host name) of the directory
  /// that the DOS name `directory` names.
  HostName NewFileIn(std::string_view directory, std::string_view leaf);

  /// The host program file that a command word names (see FindProgram), or
  /// nullopt.
  std::optional<std::string> Program(std::string_view word);

  /// An argument for a host program: a DOS path (see IsDosPath) becomes its
  /// host path, found by ForWriting; every other argument, and a DOS path
  /// that cannot be found, stays as it is.
  std::string Argument(std::string_view argument);

  /// The case choices of the lookups made so far, when they are noted.
  const std::vector<CaseChoice>& CaseChoices() const { return choices_; }

 private:
  const Environment& environment_;
  std::vector<CaseChoice> choices_;
  std::vector<CaseChoice>* notes_;
};

/// What a failed name lookup tells the operator: "File not found", "Path not
/// found" or "Invalid drive".
std::string_view LookupFailure(const CallResult& status);
