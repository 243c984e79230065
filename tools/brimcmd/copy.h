#pragma once

#include <string_view>

#include "tools/brimcmd/builtins.h"

/// COPY of one file: `source` to `destination`, both DOS-style names found
/// through the DOS-name mapping (a new file keeps its name as written). The
/// destination is a file, which is replaced, or a directory, which receives
/// the file under the source's name; the null device takes the contents and
/// keeps nothing. The new contents go to a temporary file in the destination's
/// directory, are flushed to the disk and renamed over the old file, which
/// therefore stays whole until the new one is complete. The rename is not
/// flushed: after a crash the file may be the old one, never a part of the
/// new one. A replaced file keeps its permissions. On success writes
/// "        1 file(s) copied." to `out` and gives 0; on failure tells why on
/// standard error and gives 1. The host paths read and written go to the
/// session's trace; in a dry run every check is made and nothing written.
int CopyOneFile(std::string_view source, std::string_view destination, Session& session, int out);
