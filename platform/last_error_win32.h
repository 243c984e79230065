#pragma once

#include "platform/call_result.h"

/// The DOS-style outcome of a Win32 call that failed with GetLastError()
/// `code`:
/// - codes 1 to 18 are the DOS codes themselves, but for 14, which Win32 uses
///   for lack of memory and so gives 8 (insufficient memory);
/// - codes 19 to 34 are the hardware faults 0 to 15 (19 write-protected, 21
///   not ready, 32 sharing violation ...);
/// - a bad network path or name, an invalid or too long name and an invalid
///   directory name give 3 (path not found);
/// - a file that is no program for this machine gives 11 (invalid format);
/// - a drive without its medium gives fault 2 (drive not ready), an unknown
///   medium fault 7 (invalid medium type), a device's I/O failure fault 12
///   (general failure);
/// - anything else gives code 0, which the tables make error 51.
CallResult CallResultFromLastError(unsigned long code);
