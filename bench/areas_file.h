#pragma once

#include <cstdint>
#include <ostream>

/// Writes an AREAS.BBS of whole lines, each ended by CR LF, to `out` until at
/// least `bytes` bytes stand there. The lines mix what a node's list holds:
/// the node's description first, then area lines (a path, a blank or a tab,
/// the tag and node numbers), comments, empty lines, quoted lines, lines with
/// commas and a few lines longer than 255 characters. The same `bytes` always
/// gives the same file. Returns the number of lines written.
std::uint64_t WriteAreasFile(std::ostream& out, std::uint64_t bytes);
