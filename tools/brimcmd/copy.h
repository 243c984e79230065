#pragma once

#include <string_view>

#include "tools/brimcmd/builtin_plan.h"
#include "tools/brimcmd/names.h"

/// COPY of one file: `source` to `destination`, both DOS-style names found
/// through `names` (a new file keeps its name as written). The source must be
/// a regular file, or the null device, which gives nothing. The destination
/// is:
///
/// - the null device, which takes the contents and keeps nothing;
/// - /dev/stdout, which is the command's output, and /dev/stderr, which is
///   the interpreter's standard error;
/// - a directory, which receives the file under the source's name;
/// - an existing character device or FIFO, which is written in place;
/// - else a file, which is replaced whole (see ReplaceFile) and keeps its
///   permissions. A link there is replaced itself, never written through; a
///   link to what is neither a file nor a directory is refused, as is a
///   file without write permission ("Access denied").
///
/// On success writes "        1 file(s) copied." to the output and gives 0;
/// on failure gives why. The plan's paths are the host paths read and
/// written.
BuiltinPlan PlanCopy(std::string_view source, std::string_view destination, Names& names);
