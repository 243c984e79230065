/*
 * Sorts POSIX error numbers into DOS system codes and device faults with a single switch.
 */
#include "platform/errno_posix.h"

#include <cerrno>

CallResult CallResultFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ELOOP:
      return CallResult::System(DosCode::kFileNotFound);
    case ENOTDIR:
      return CallResult::System(DosCode::kPathNotFound);
    case EACCES:
    case EPERM:
    case EISDIR:
      return CallResult::System(DosCode::kAccessDenied);
    case EMFILE:
    case ENFILE:
      return CallResult::System(DosCode::kTooManyOpenFiles);
    case ENOMEM:
      return CallResult::System(DosCode::kNotEnoughMemory);
    case ENOEXEC:
      return CallResult::System(DosCode::kInvalidFormat);
    case E2BIG:
      return CallResult::System(DosCode::kInvalidEnvironment);
    // Device faults are numbered apart from system codes: 2 is file not found as a system code but
    // drive not ready as a fault.
    case EIO:
      return CallResult::Device(DeviceCode::kReadFault);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return CallResult::Device(DeviceCode::kDriveNotReady);
    case EROFS:
      return CallResult::Device(DeviceCode::kWriteProtected);
    // EBUSY and EINVAL, for example, end here.
    default:
      return CallResult::System(DosCode::kNone);
  }
}
