/*
 * Keeps the run's error state and turns failed platform calls into error numbers. Check translates
 * a result through the two tables and raises any number other than 0. Raising records the number
 * and location first, then picks the exception type. Handling stays set from a trapped error until
 * Resume clears it, so a second error in between is fatal.
 */
#include "services/errors.h"

#include <array>

namespace {

// Error numbers by DOS function-call error code, 0 to 18.
constexpr std::array<int, 19> kSystemErrors = {
    51, 51, 53, 76, 67, 75, 51, 51, 7, 51, 51, 51, 51, 51, 51, 53, 75, 74, 53,
};

// Error numbers by critical-error code, 0 to 15.
constexpr std::array<int, 16> kDeviceErrors = {
    70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51,
};

}  // namespace

void ErrorState::Raise(int number, Site site) {
  RaiseFrom(number, site, CallResult::Ok());
}

void ErrorState::RaiseFrom(int number, Site site, const CallResult& cause) {
  current_error_ = number;
  location_ = static_cast<std::int32_t>(site);
  if (handling_ || !armed_) {
    throw FatalError{number, location_};
  }
  handling_ = true;
  throw TrappedError{number, site, cause};
}

void ErrorState::Check(const CallResult& result, Site site) {
  if (int number = TranslatedError(result); number != 0) {
    RaiseFrom(number, site, result);
  }
}

void ErrorState::DisarmTrap() {
  if (handling_) {
    throw FatalError{current_error_, location_};
  }
  armed_ = false;
}

void ErrorState::Resume(Site site) {
  if (!handling_) {
    // Setting handling first makes error 20 untrappable.
    handling_ = true;
    Raise(kResumeWithoutError, site);
  }
  handling_ = false;
  current_error_ = 0;
}

int SystemErrorNumber(int code) {
  if (code < 0 || code >= static_cast<int>(kSystemErrors.size())) {
    code = 0;
  }
  return kSystemErrors[static_cast<std::size_t>(code)];
}

int DeviceErrorNumber(int code) {
  // The mask keeps the index within the 16 entries: code 16 reads entry 0.
  return kDeviceErrors[static_cast<unsigned>(code) & 15U];
}

int TranslatedError(const CallResult& result) {
  // Code 0 is a real fault, so only a negative code means none was recorded.
  if (result.device_code >= 0) {
    return DeviceErrorNumber(result.device_code);
  }
  if (result.failed) {
    return SystemErrorNumber(result.system_code);
  }
  return 0;
}
