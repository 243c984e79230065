#pragma once

#include <cstdint>

#include "platform/call_result.h"

/// Location numbers: one fixed number for each site of the run that calls an
/// operation which can fail, printed after "pgm-ctr:" in the fatal report.
/// A site that stands later in the run has a larger number, and every pass
/// through a site gives the same number.
enum class Site : std::int32_t {
  kRunColours = 100,     ///< set colours of the run's first step
  kHeader = 110,         ///< cursor moves of the header
  kAreaTableSize = 150,  ///< the area table's size from the environment
  kConfigOpen = 200,
  kConfigRead1 = 210,
  kConfigRead2 = 220,
  kConfigRead3 = 230,
  kConfigRead4 = 240,
  kConfigClose = 250,
  kQuietPreCommand = 300,
  kPreCommand = 310,
  kAreasOpen = 400,
  kAreasEndTest = 410,
  kAreasRead = 420,
  kAreasClose = 430,
  kProbeOpen = 500,
  kProbeClose = 510,
  kProbeResume = 520,
  kCleanCommand = 530,
  kResetCommand = 540,
  kClosingSpaces = 600,
};

/// The error numbers that the run raises by itself. A failed platform call
/// raises the number that the tables give it (see TranslatedError).
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,  ///< an argument out of range; no interpreter;
                             ///< a refused area table size
  kOutOfStringSpace = 14,    ///< no room for a text
  kResumeWithoutError = 20,  ///< a resume with no error being handled
  kBadFileMode = 54,         ///< a read of a file that is not open; a UTF-16 text
  kFileAlreadyOpen = 55,
  kInputPastEnd = 62,
  kBadFileName = 64,  ///< an empty file name
};

/// A raised error that the armed trap caught. Only the trap's target, a catch
/// of this type, receives it; the target must call ErrorState::Resume.
struct TrappedError {
  int number;
  Site site;
  /// The failed platform call that raised it; a success for an error that
  /// the run raised by itself.
  CallResult cause;
};

/// A raised error that ends the run: the program entry catches it, writes the
/// fatal report and ends the program.
struct FatalError {
  int number;
  std::int32_t location;
};

/// The run's one error state: the trap, the handling flag, the current error
/// number and its location.
class ErrorState {
 public:
  /// Raises error `number` at `site`. Throws TrappedError when the trap is
  /// armed and no error is being handled (handling is then set), FatalError
  /// otherwise. Never returns.
  [[noreturn]] void Raise(int number, Site site);

  /// Raises the translated error of a failed platform call; does nothing when
  /// the call succeeded.
  void Check(const CallResult& result, Site site);

  /// Arms the trap. Changes nothing else, also while an error is handled.
  void ArmTrap() { armed_ = true; }

  /// Disarms the trap. While an error is being handled, throws FatalError for
  /// that error instead.
  void DisarmTrap();

  /// Leaves the handling of an error: handling is cleared and the current
  /// error number becomes 0. When no error is being handled, raises error 20
  /// at `site`, which is never trapped.
  void Resume(Site site);

  bool Armed() const { return armed_; }
  bool Handling() const { return handling_; }
  int CurrentError() const { return current_error_; }
  std::int32_t Location() const { return location_; }

 private:
  [[noreturn]] void RaiseFrom(int number, Site site, const CallResult& cause);

  bool armed_ = false;
  bool handling_ = false;
  int current_error_ = 0;
  std::int32_t location_ = 0;
};

/// The system-error table: a DOS function-call error code to its error
/// number. A code above 18 counts as code 0.
int SystemErrorNumber(int code);

/// The device-error table: a critical-error code (0 to 15) to its error number.
int DeviceErrorNumber(int code);

/// The error number of a failed platform call: the device-error table's number
/// when a fault was recorded, else the system-error table's; 0 on success.
int TranslatedError(const CallResult& result);
