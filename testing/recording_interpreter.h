/*
 * Stands in for a command interpreter in a test and reports afterwards how it was started. The
 * constructor writes the script, each start of it appends a block of prefixed lines to the log,
 * and Starts() parses that log into records, so it can be called again as more starts are logged.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test and process id together keep tests that run at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("brim_") + test->test_suite_name() + "_" + test->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // script can be started.
    std::ofstream(script()) << "#!/bin/sh\n"
                            << "{\n"
                            << "  echo start\n"
                            << "  echo \"cwd $(pwd)\"\n"
                            << "  echo \"mark $BRIM_MARK\"\n"
                            << "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                            << "} >> '" << log() << "'\n"
                            << "exit 3\n";
    ::chmod(script().c_str(), 0755);
  }
  ~RecordingInterpreter() { std::filesystem::remove_all(dir_); }
  // A copy's destructor would remove the directory while the other object still uses it.
  RecordingInterpreter(const RecordingInterpreter&) = delete;
  RecordingInterpreter& operator=(const RecordingInterpreter&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string script() const { return (dir_ / "record.sh").string(); }
  std::string log() const { return (dir_ / "starts.log").string(); }

  /// The starts logged so far, in their order.
  std::vector<Start> Starts() const {
    std::vector<Start> starts;
    std::ifstream in(log());
    std::string line;
    while (std::getline(in, line)) {
      // Arguments are logged behind "arg ", so one that reads "start" does not open a new record.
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
  std::filesystem::path dir_;
};
