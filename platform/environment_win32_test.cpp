#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/environment.h"

namespace {

TEST(Win32EnvironmentTest, NamesComeUpperCasedWithTheirValuesAsTheyAre) {
  ASSERT_NE(SetEnvironmentVariableA("Brim_Mixed_Case", "Value=Kept as Is"), 0);
  Environment environment = ProgramEnvironment();
  SetEnvironmentVariableA("Brim_Mixed_Case", nullptr);

  EXPECT_NE(std::find(environment.begin(), environment.end(), "BRIM_MIXED_CASE=Value=Kept as Is"),
            environment.end());
  // Windows spells it ComSpec; the run asks for COMSPEC.
  char comspec[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableA("ComSpec", comspec, MAX_PATH), 0U);
  EXPECT_EQ(EnvironmentValue(environment, "COMSPEC"), comspec);
  for (const std::string& entry : environment) {
    std::string name = entry.substr(0, entry.find('=', 1));
    EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << entry;
  }
}

}  // namespace
