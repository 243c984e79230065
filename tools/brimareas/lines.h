#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// Cuts text fed in pieces of any size into lines, holding at most one line
/// of it: a line ends at CR, LF or CR LF, and the last one at the end of the
/// text, line end or not.
class LineSplitter {
 public:
  /// Lines longer than this are given cut to it, with `too_long` set.
  static constexpr std::size_t kLongestLine = 65536;

  /// `text` is the line without its line end; `number` counts from 1.
  using OnLine = std::function<void(std::int64_t number, std::string_view text, bool too_long)>;

  explicit LineSplitter(OnLine on_line) : on_line_(std::move(on_line)) {}

  /// The next piece of the text. Once a piece holds a NUL byte, no line is
  /// given any more.
  void Feed(std::string_view bytes);
  /// Ends the text: gives the last line when it has no line end.
  void Finish();
  /// True when a piece fed so far held a NUL byte.
  bool HeldNul() const { return held_nul_; }

 private:
  void EndLine();

  OnLine on_line_;
  std::string line_;
  bool too_long_ = false;
  bool after_cr_ = false;
  bool held_nul_ = false;
  bool pending_ = false;
  std::int64_t number_ = 0;
};
