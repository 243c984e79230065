#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/handlers.h"
#include "services/console.h"

/// Writes the fatal report: the attribute reset to 0x07, a line end, then raw
/// "Error", the error number, " at pgm-ctr:" and the location number, each
/// number with a sign blank before it and a blank after it. No line end.
/// The same line goes to an operator who cannot see the screen. Gives the
/// report's text.
std::string WriteFatalReport(Console& console, int number, std::int32_t location);

/// Program end, once the caller has closed every open file: hands the screen
/// back and withdraws the handlers. The caller then exits with code 0.
void EndProgram(Console& console, Handlers& handlers);

/// The start-up check messages: the platform's DOS is older than version 2;
/// the run's working store could not be had.
inline constexpr std::string_view kOldDosMessage = "Requires Dos #2.XX/3.XX";
inline constexpr std::string_view kNoMemoryMessage = "Program too big to fit in memory";

/// The start-up checks: the message that stops the run before its first step,
/// or nullopt. `dos_major` is the platform's major version, `memory_ok` whether
/// the run's working store could be had.
std::optional<std::string_view> StartupMessage(int dos_major, bool memory_ok);
