#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

/// A directory of the running test's own under the system's temporary
/// directory, named after `purpose`, the test and this process: empty when
/// made, removed with this object.
class TestDirectory {
 public:
  explicit TestDirectory(std::string_view purpose) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "brim_" + std::string(purpose) + "_" + test->test_suite_name() + "_" +
                       test->name() + "_" + std::to_string(::getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }

  ~TestDirectory() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }

  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
