/*
 * Gathers the fed bytes in one line buffer, which EndLine hands to the callback and resets. Finish
 * must follow the last Feed, or an unended line is lost.
 */
#include "tools/brimareas/lines.h"

void LineSplitter::EndLine() {
  on_line_(++number_, line_, too_long_);
  line_.clear();
  too_long_ = false;
  pending_ = false;
}

void LineSplitter::Feed(std::string_view bytes) {
  // Text holds no NUL: what does is no list, and none of it is given.
  held_nul_ = held_nul_ || bytes.find('\0') != std::string_view::npos;
  if (held_nul_) {
    return;
  }
  while (!bytes.empty()) {
    // The LF of a CR LF pair may open the next piece, so the flag outlives the call; otherwise an
    // extra empty line would be counted.
    if (after_cr_ && bytes.front() == '\n') {
      bytes.remove_prefix(1);
    }
    after_cr_ = false;
    std::size_t end = bytes.find_first_of("\r\n");
    std::string_view part = bytes.substr(0, end);
    std::size_t room = kLongestLine - line_.size();
    too_long_ = too_long_ || part.size() > room;
    line_.append(part.substr(0, room));
    pending_ = pending_ || !part.empty();
    if (end == std::string_view::npos) {
      return;
    }
    after_cr_ = bytes[end] == '\r';
    bytes.remove_prefix(end + 1);
    EndLine();
  }
}

void LineSplitter::Finish() {
  if (pending_ && !held_nul_) {
    EndLine();
  }
}
