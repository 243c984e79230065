#pragma once

/// The DOS function-call error codes that the platform layers give. The
/// system-error table translates every code from 0 to 18.
enum class DosCode : int {
  kNone = 0,  ///< a failure that no DOS code describes
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidEnvironment = 10,
  kInvalidFormat = 11,
  kInvalidDrive = 15,
};

/// The critical-error codes (0 to 15) that the platform layers give.
enum class DeviceCode : int {
  kWriteProtected = 0,
  kDriveNotReady = 2,
  kInvalidMediumType = 7,
  kReadFault = 11,
  kGeneralFailure = 12,
};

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
  static CallResult System(DosCode code) { return {true, static_cast<int>(code), -1}; }
  static CallResult Device(DeviceCode code) { return {true, 0, static_cast<int>(code)}; }

  /// True when the call succeeded and no fault was recorded.
  bool Succeeded() const { return !failed && device_code < 0; }
};
