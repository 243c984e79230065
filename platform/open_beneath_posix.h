#pragma once

#include <sys/types.h>

#include <string>

/// How OpenBeneath keeps to its root.
enum class BeneathWay {
  /// Linux's openat2, which refuses every link and ".." in the kernel.
  kKernel,
  /// One directory at a time from the root, none of them through a link.
  kComponents,
};

/// kKernel where the running kernel has openat2, else kComponents; asked
/// once per process.
BeneathWay AvailableBeneathWay();

/// Opens `path`, an absolute host path without links at or below the
/// directory `root` (as ResolveDosName gives them in HostName's `path` and
/// `root`), with open(2)'s `flags` and `mode`, so that nothing on the way
/// leads out of `root`, even when a link has been swapped in since the
/// lookup: `root` is opened without following a link, and below it no link
/// is followed and no ".." is taken, the last component included. Returns
/// the descriptor, or -1 with errno set: ELOOP or ENOTDIR for a link on the
/// way, EXDEV when `path` is not below `root`. O_CLOEXEC is always added.
int OpenBeneath(const std::string& root, const std::string& path, int flags, mode_t mode = 0,
                BeneathWay way = AvailableBeneathWay());
