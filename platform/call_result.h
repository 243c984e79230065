#pragma once

/// How one platform call ended, in the terms of the DOS error codes that the
/// error tables translate: the call's own error code when it reported a
/// failure, and the hardware-fault code recorded while it ran, if any.
struct CallResult {
  /// True when the call itself reported a failure.
  bool failed = false;
  /// The DOS function-call error code of a failed call (0 to 255).
  int system_code = 0;
  /// The critical-error code (0 to 15) recorded during the call, or -1 for none.
  /// A recorded fault decides the outcome even when the call reported success.
  int device_code = -1;

  static CallResult Ok() { return {}; }
  static CallResult System(int code) { return {true, code, -1}; }
  static CallResult Device(int code) { return {true, 0, code}; }

  /// True when the call succeeded and no fault was recorded.
  bool ok() const { return !failed && device_code < 0; }
};
