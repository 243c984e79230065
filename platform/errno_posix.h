#pragma once

#include "platform/call_result.h"

/// The DOS-style outcome of a POSIX call that failed with `err`:
/// - ENOENT gives code 2 (file not found); a missing directory on the way is
///   told apart by the name lookup, which gives 3 itself;
/// - ELOOP, a link met where a file is opened beneath its drive (see
///   OpenBeneath), one swapped in since the lookup, gives 2 as well, as the
///   lookup does for a link that leads off the drives;
/// - ENOTDIR gives 3 (path not found);
/// - EACCES, EPERM and EISDIR give 5 (access denied);
/// - EMFILE and ENFILE give 4 (too many open files); ENOMEM gives 8;
/// - ENOEXEC gives 11 (invalid format); E2BIG gives 10 (invalid environment);
/// - EIO gives the hardware fault 11 (read fault); ENXIO, ENODEV and
///   ENOMEDIUM give fault 2 (drive not ready); EROFS gives fault 0 (disk
///   write-protected);
/// - anything else gives code 0, which the tables make error 51; so does
///   ENAMETOOLONG, a name longer than the host takes, which is not a missing
///   directory and must not read as one.
CallResult CallResultFromErrno(int err);
