#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/display.h"

/// A line for an operator who cannot see the screen, as it goes to standard
/// error: "brimsweep: <line>" and a line end.
std::string UnseenLine(std::string_view line);

/// The display where there is no screen to show (no controlling terminal, no
/// console), so that the run's screen lives in memory only: mode 3, the start
/// cursor at 1, 1, every screen call a no-op. TellUnseen hands
/// "brimsweep: <line>" and a line end to `write_error` in one call, which
/// writes them to standard error.
std::unique_ptr<Display> OpenAbsentDisplay(void (*write_error)(std::string_view bytes));
