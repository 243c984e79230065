/*
 * Checks the escaping of single fields with a table of byte strings, then the layout of a whole
 * line with a fixed time. The table covers both sides of the rule: text that must stand, and bytes
 * that must come out as escapes.
 */
#include "services/log_line.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fixed_time.h"

namespace {

// `name` becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores. The texts are std::string because one case contains a NUL, which needs an
// explicit length.
struct FieldCase {
  const char* name;
  std::string text;
  std::string shown;
};

class LogFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LogFieldTest, ShowsEveryByteUnambiguously) {
  EXPECT_EQ(LogField(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LogFieldTest,
    ::testing::Values(FieldCase{"Plain", "Copy C:BSWP.DAT", "Copy C:BSWP.DAT"},
                      // Else "C:\tech" would read as a tab before "ech".
                      FieldCase{"Backslash", "C:\\tech", "C:\\\\tech"},
                      FieldCase{"LineEndsAndTab", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
                      FieldCase{"OtherControls", std::string("\x00\x1b\x7f", 3), "\\x00\\x1B\\x7F"},
                      FieldCase{"Utf8Stands", "CAF\xC3\x89 \xE2\x96\x91",
                                "CAF\xC3\x89 \xE2\x96\x91"},
                      FieldCase{"Utf8C1Control", "a\xC2\x85z", "a\\xC2\\x85z"},
                      FieldCase{"LoneC1Byte", "a\x85z", "a\\x85z"},
                      FieldCase{"Cp437Byte", "CAF\x90", "CAF\\x90"},
                      FieldCase{"CutSequence", "\xE2\x96", "\\xE2\\x96"},
                      FieldCase{"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
                      FieldCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The tab inside "a\tb" must come out as backslash and t, while the tabs between fields stay raw.
TEST(LogLineTest, PutsTheTimeFirstAndSeparatesEscapedFieldsByTabs) {
  EXPECT_EQ(LogLine(FixedTime(2026, 12, 25, 3, 4, 5), {"start", "C:\\NODE", "a\tb"}),
            "2026-12-25 03:04:05\tstart\tC:\\\\NODE\ta\\tb\n");
}

}  // namespace
