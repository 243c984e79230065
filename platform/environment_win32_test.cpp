#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/environment.h"
#include "services/command_runner.h"

namespace {

// The commands get the environment as it is; the run finds its names
// whatever their case, as Windows does.
TEST(Win32EnvironmentTest, NamesComeAsGivenAndAreFoundWhateverTheirCase) {
  ASSERT_NE(SetEnvironmentVariableA("Brim_Mixed_Case", "Value=Kept as Is"), 0);
  Environment environment = ProgramEnvironment();
  SetEnvironmentVariableA("Brim_Mixed_Case", nullptr);

  EXPECT_NE(std::find(environment.begin(), environment.end(), "Brim_Mixed_Case=Value=Kept as Is"),
            environment.end());
  EXPECT_EQ(EnvironmentValue(environment, "BRIM_MIXED_CASE"), "Value=Kept as Is");
  EXPECT_EQ(EnvironmentValue(environment, "brim_mixed_case"), "Value=Kept as Is");
  EXPECT_EQ(EnvironmentValue(environment, "BRIM_MIXED"), std::nullopt);

  // Windows spells it ComSpec.
  char comspec[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableA("ComSpec", comspec, MAX_PATH), 0U);
  EXPECT_EQ(FindInterpreter(environment), comspec);
  EXPECT_EQ(FindInterpreter({"comspec=C:\\A"}), "C:\\A");
  EXPECT_EQ(FindInterpreter({"ComSpecX=C:\\A", "cOmSpEc C:\\B"}), "C:\\B");
}

}  // namespace
