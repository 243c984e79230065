#pragma once

#include <memory>

#include "platform/display.h"

/// The display where there is no screen to show (no controlling terminal, no
/// console): every call a no-op, mode 3, the start cursor at 1, 1. The run's
/// screen then lives in memory only.
std::unique_ptr<Display> OpenAbsentDisplay();
