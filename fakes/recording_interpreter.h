#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/test_directory.h"

/// A fresh temporary directory holding `record.sh`, a tiny interpreter that
/// logs every start (its arguments, its working directory and the value of
/// BRIM_MARK) and then exits with status 3. The directory goes with it.
class RecordingInterpreter {
 public:
  struct Start {
    std::vector<std::string> arguments;
    std::string cwd;
    std::string mark;
  };

  RecordingInterpreter() {
    std::ofstream(Script()) << "#!/bin/sh\n"
                            << "{\n"
                            << "  echo start\n"
                            << "  echo \"cwd $(pwd)\"\n"
                            << "  echo \"mark $BRIM_MARK\"\n"
                            << "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                            << "} >> '" << Log() << "'\n"
                            << "exit 3\n";
    ::chmod(Script().c_str(), 0755);
  }
  const std::filesystem::path& Dir() const { return dir_; }
  std::string Script() const { return (dir_ / "record.sh").string(); }
  std::string Log() const { return (dir_ / "starts.log").string(); }

  /// The starts logged so far, in their order.
  std::vector<Start> Starts() const {
    std::vector<Start> starts;
    std::ifstream in(Log());
    std::string line;
    while (std::getline(in, line)) {
      if (line == "start") {
        starts.emplace_back();
      } else if (!starts.empty() && line.starts_with("arg ")) {
        starts.back().arguments.push_back(line.substr(4));
      } else if (!starts.empty() && line.starts_with("cwd ")) {
        starts.back().cwd = line.substr(4);
      } else if (!starts.empty() && line.starts_with("mark ")) {
        starts.back().mark = line.substr(5);
      }
    }
    return starts;
  }

 private:
  TestDirectory directory_{"interpreter"};
  const std::filesystem::path dir_ = directory_.Path();
};
