#pragma once

#include <memory>
#include <string_view>

#include "platform/call_result.h"
#include "platform/environment.h"

/// Starting a program and waiting for its end.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;

  /// Starts the program file `program` with the DOS command tail `tail` (a
  /// count byte, the characters, a carriage return and a zero byte) and the
  /// environment `environment`, and waits until it has ended; `*exit_status`
  /// is then its exit status (on POSIX hosts 128 plus the signal that ended
  /// it, -1 when it could not be waited for). Fails, leaving `*exit_status`
  /// as it was, when the program cannot be started.
  virtual CallResult StartAndWait(std::string_view program, std::string_view tail,
                                  const Environment& environment, int* exit_status) = 0;
};

/// This platform's way of starting programs. On POSIX hosts DOS-style program
/// names resolve through the drive mapping of `environment`. On Windows the
/// program gets the command line `"<program>" <text>`, the names are taken
/// in the OEM code page, and every child's environment holds COPYCMD=/Y in
/// place of any COPYCMD of its own, so that COPY never asks before it
/// overwrites a file.
std::unique_ptr<ProcessStarter> OpenPlatformProcessStarter(const Environment& environment);
