/*
 * Covers how a run stops: the fatal report, the orderly end and the start-up refusal.
 */
#include "services/program_end.h"

#include <string>

namespace {

// A number as the report shows it: a sign character, the digits, a blank.
std::string ReportNumber(std::int64_t value) {
  // The callers' 32-bit numbers are widened first, so negating one cannot overflow. 53 gives " 53
  // " and -7 gives "-7 ".
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

}  // namespace

// The attribute is reset before the line end because that line end may scroll, and the row brought
// in takes the current attribute.
std::string WriteFatalReport(Console& console, int number, std::int32_t location) {
  console.ResetAttribute();
  console.EndLine();
  std::string report = "Error" + ReportNumber(number) + " at pgm-ctr:" + ReportNumber(location);
  console.WriteRaw(report);
  console.TellUnseen(report);
  return report;
}

void EndProgram(Console& console, Handlers& handlers) {
  console.HandBack();
  handlers.Withdraw();
}

// The version is checked first, so an old DOS is reported even when memory is short too.
std::optional<std::string_view> StartupMessage(int dos_major, bool memory_ok) {
  if (dos_major < 2) {
    return kOldDosMessage;
  }
  if (!memory_ok) {
    return kNoMemoryMessage;
  }
  return std::nullopt;
}
