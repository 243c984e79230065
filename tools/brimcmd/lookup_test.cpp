/*
 * Runs the program lookup against a real directory tree whose names differ only in case or lack
 * the right to execute, so that each rule of precedence has a rival to beat. The fixture builds
 * the tree, describes it in an environment of its own and moves into "work"; the one test then
 * walks a table of words. The file system must tell upper from lower case, as Bin holds both Tool
 * and TOOL.
 */
#include "tools/brimcmd/lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/test_directory.h"

namespace fs = std::filesystem;

namespace {

class FindProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "work" / "tool");
    fs::create_directories(root_ / "Bin");
    fs::create_directories(root_ / "More");
    Program("work/purge");
    Program("work/dup");
    Program("Bin/dup");
    Program("Bin/Tool");
    Program("Bin/TOOL");
    Program("More/late");
    Program("Bin/Zap");
    Program("More/zap");
    Program("More/plain", fs::perms::owner_read | fs::perms::owner_write);
    // The empty entry between the two colons stands for the current directory, which is searched
    // first anyway. Drive C is the tree's root, while Q is left without a mapping.
    environment_ = {"DOS_DRIVE_C=" + root_.string(),
                    "PATH=" + (root_ / "Bin").string() + "::" + (root_ / "More").string()};
    // The current directory belongs to the whole process, so it is kept here for TearDown to
    // restore.
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override { fs::current_path(old_); }

  void Program(const std::string& relative, fs::perms perms = fs::perms::owner_all) {
    std::ofstream(root_ / relative) << "#!/bin/true\n";
    // Replaces the permissions outright, so "plain" ends up with no execute bit.
    fs::permissions(root_ / relative, perms);
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  TestDirectory dir_{"lookup"};
  // Initialised from dir_, which must therefore stay declared before it.
  const fs::path root_ = dir_.Path();
  fs::path old_;
  Environment environment_;
};

TEST_F(FindProgramTest, FindsProgramsAsADosInterpreterDoes) {
  struct Case {
    std::string word;
    std::optional<std::string> program;
  } cases[] = {
      {"purge", "./purge"},
      {"PURGE", "./purge"},  // no regard to case
      {"dup", "./dup"},      // the current directory first
      {"late", Host("More/late")},
      {"TOOL", Host("Bin/TOOL")},  // the exact name before a case variant
      {"tool", Host("Bin/TOOL")},  // a directory of that name is no program
      {"Tool", Host("Bin/Tool")},
      // The name in lower case anywhere on the PATH before any other case.
      {"ZAP", Host("More/zap")},
      {"zAP", Host("More/zap")},
      {"C:\\BIN\\TOOL", Host("Bin/TOOL")},
      {"c:\\more\\LATE", Host("More/late")},
      {Host("More/late"), Host("More/late")},  // a host path as it stands
      {Host("MORE/LATE"), std::nullopt},
      {"../bin/TOOL", Host("Bin/TOOL")},
      {"plain", std::nullopt},  // not executable
      {"missing", std::nullopt},
      {"C:\\BIN\\MISSING", std::nullopt},
      {"Q:\\TOOL", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Hits in the current directory are expected as "./purge", not as absolute paths, because the
    // search joins the word to ".".
    EXPECT_EQ(FindProgram(c.word, environment_, nullptr), c.program) << c.word;
  }
}

}  // namespace
