#include "platform/errno_posix.h"

#include <cerrno>

CallResult CallResultFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return CallResult::System(2);
    case ENOTDIR:
      return CallResult::System(3);
    case EACCES:
    case EPERM:
    case EISDIR:
      return CallResult::System(5);
    case EMFILE:
    case ENFILE:
      return CallResult::System(4);
    case ENOMEM:
      return CallResult::System(8);
    case ENOEXEC:
      return CallResult::System(11);
    case E2BIG:
      return CallResult::System(10);
    case EIO:
      return CallResult::Device(11);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return CallResult::Device(2);
    case EROFS:
      return CallResult::Device(0);
    default:
      return CallResult::System(0);
  }
}
