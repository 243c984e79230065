#pragma once

#include <memory>

/// The handlers the program installs with the platform at start: while they
/// are in force, a break, quit or termination request gives the screen back
/// (the cursor shown at the console cursor) before the program ends by it; a
/// stop request (Ctrl+Z) gives it back before the program stops, and once the
/// program goes on it takes the screen again (cursor hidden, the whole screen
/// drawn afresh at the next update).
class Handlers {
 public:
  virtual ~Handlers() = default;

  /// Puts the program's handlers in force.
  virtual void Install() = 0;

  /// Puts the platform's default handling back in force.
  virtual void Withdraw() = 0;
};

/// This platform's handlers.
std::unique_ptr<Handlers> OpenPlatformHandlers();
