// libFuzzer target over brimcmd's command-line parser and its plans: whatever
// bytes a line holds, it is taken apart into words and redirections made of
// its own bytes, a redirection always names a file, the parts read back the
// same once written out plainly, and the plan keeps every word as written
// but where a DOS path became its host path. The plans are made against a
// small node in a temporary directory, drive C:, and the current directory;
// nothing of them is carried out.

#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "tools/brimcmd/line.h"
#include "tools/brimcmd/plan.h"

namespace fs = std::filesystem;

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

Environment& FixtureEnvironment() {
  static Environment environment;
  return environment;
}

fs::path& FixtureRoot() {
  static fs::path root;
  return root;
}

void RemoveFixture() {
  std::error_code error;
  fs::remove_all(FixtureRoot(), error);
}

// The node: a template, an area with a Lastread in two cases, a program.
void MakeFixture() {
  std::string name = (fs::temp_directory_path() / "brimcmd_line_fuzz-XXXXXX").string();
  Require(::mkdtemp(name.data()) != nullptr);
  fs::path root = FixtureRoot() = name;
  std::atexit(RemoveFixture);
  fs::create_directories(root / "msgs" / "tech");
  fs::create_directories(root / "node");
  std::ofstream(root / "node" / "BSWP.DAT") << "template\n";
  std::ofstream(root / "msgs" / "tech" / "Lastread") << "x";
  std::ofstream(root / "msgs" / "tech" / "lastread") << "y";
  std::ofstream(root / "tool") << "#!/bin/true\n";
  fs::permissions(root / "tool", fs::perms::owner_all);
  FixtureEnvironment() = {"DOS_DRIVE_C=" + root.string()};
}

// Every byte of the parts is one of the line's: none is made up.
void RequireFromLine(std::string_view line, const ParsedLine& parsed) {
  std::array<std::size_t, 256> left{};
  for (char c : line) {
    ++left[static_cast<unsigned char>(c)];
  }
  auto take = [&](std::string_view part) {
    for (char c : part) {
      Require(c != '"');
      Require(left[static_cast<unsigned char>(c)]-- > 0);
    }
  };
  for (const Command& command : parsed.commands) {
    for (const std::string& word : command.words) {
      take(word);
    }
    take(command.input);
    take(command.output);
  }
}

std::string Quoted(std::string_view part) {
  return "\"" + std::string(part) + "\"";
}

// The parts written out plainly, each in quotes, read back the same.
void RequireReadsBack(const ParsedLine& parsed) {
  std::string line;
  for (const Command& command : parsed.commands) {
    line += line.empty() ? "" : " | ";
    for (const std::string& word : command.words) {
      line += Quoted(word) + " ";
    }
    if (!command.input.empty()) {
      line += "<" + Quoted(command.input) + " ";
    }
    if (!command.output.empty()) {
      line += (command.append ? ">>" : ">") + Quoted(command.output) + " ";
    }
  }
  ParsedLine again = ParseLine(line);
  Require(again.ok && again.commands.size() == parsed.commands.size());
  for (std::size_t i = 0; i < parsed.commands.size(); ++i) {
    const Command& was = parsed.commands[i];
    const Command& is = again.commands[i];
    Require(is.words == was.words && is.input == was.input && is.output == was.output);
    Require(was.output.empty() || is.append == was.append);
  }
}

void RequirePlanKeepsTheWords(const ParsedLine& parsed, const Plan& plan) {
  Require(plan.failure.has_value() == !parsed.ok);
  if (!parsed.ok) {
    Require(plan.steps.empty());
    return;
  }
  Require(plan.steps.size() == parsed.commands.size());
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    const Command& command = parsed.commands[i];
    const Step& step = plan.steps[i];
    Require(step.word == (command.words.empty() ? "" : command.words.front()));
    for (const Redirection& redirection : step.redirections) {
      Require(!redirection.name.empty() && !redirection.host.empty());
      Require(redirection.name == (redirection.op == "<" ? command.input : command.output));
    }
    if (step.failure) {
      Require(!step.action && step.program.empty());
    }
    if (!step.program.empty()) {
      Require(step.arguments.size() == command.words.size());
      Require(step.arguments.front() == command.words.front());
      for (std::size_t j = 1; j < step.arguments.size(); ++j) {
        Require(step.arguments[j] == command.words[j] || IsDosPath(command.words[j]));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  MakeFixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(bytes), size);
  ParsedLine parsed = ParseLine(line);
  Require(!parsed.commands.empty());
  RequireFromLine(line, parsed);
  if (parsed.ok) {
    RequireReadsBack(parsed);
  }
  RequirePlanKeepsTheWords(parsed, MakePlan(parsed, FixtureEnvironment(), true));
  return 0;
}
