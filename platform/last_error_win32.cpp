#include "platform/last_error_win32.h"

#include <windows.h>

namespace {

// The hardware faults 0 to 15, in their order.
constexpr unsigned long kFirstFault = ERROR_WRITE_PROTECT;
constexpr unsigned long kLastFault = ERROR_WRONG_DISK;

}  // namespace

CallResult CallResultFromLastError(unsigned long code) {
  if (code == ERROR_OUTOFMEMORY) {
    return CallResult::System(8);
  }
  if (code >= 1 && code < kFirstFault) {
    return CallResult::System(static_cast<int>(code));
  }
  if (code >= kFirstFault && code <= kLastFault) {
    return CallResult::Device(static_cast<int>(code - kFirstFault));
  }
  switch (code) {
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return CallResult::System(3);
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return CallResult::System(11);
    case ERROR_NO_MEDIA_IN_DRIVE:
      return CallResult::Device(2);
    case ERROR_UNRECOGNIZED_MEDIA:
      return CallResult::Device(7);
    case ERROR_IO_DEVICE:
      return CallResult::Device(12);
    default:
      return CallResult::System(0);
  }
}
