/*
 * Turns a Win32 error code into a CallResult in DOS terms. Low codes carry over by number in two
 * ranges, system errors and then device faults; some higher ones are mapped by hand, and whatever
 * is left, 0 included, becomes kNone.
 */
#include "platform/last_error_win32.h"

#include <windows.h>

namespace {

// The hardware faults 0 to 15, in their order.
constexpr unsigned long kFirstFault = ERROR_WRITE_PROTECT;
constexpr unsigned long kLastFault = ERROR_WRONG_DISK;

}  // namespace

CallResult CallResultFromLastError(unsigned long code) {
  // This code, 14, lies within the range cast below, so it has to be taken out first.
  if (code == ERROR_OUTOFMEMORY) {
    return CallResult::System(DosCode::kNotEnoughMemory);
  }
  if (code >= 1 && code < kFirstFault) {
    return CallResult::System(static_cast<DosCode>(code));
  }
  // A sharing violation, 32, becomes device code 32 - 19 = 13.
  if (code >= kFirstFault && code <= kLastFault) {
    return CallResult::Device(static_cast<DeviceCode>(code - kFirstFault));
  }
  switch (code) {
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return CallResult::System(DosCode::kPathNotFound);
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return CallResult::System(DosCode::kInvalidFormat);
    case ERROR_NO_MEDIA_IN_DRIVE:
      return CallResult::Device(DeviceCode::kDriveNotReady);
    case ERROR_UNRECOGNIZED_MEDIA:
      return CallResult::Device(DeviceCode::kInvalidMediumType);
    case ERROR_IO_DEVICE:
      return CallResult::Device(DeviceCode::kGeneralFailure);
    default:
      return CallResult::System(DosCode::kNone);
  }
}
