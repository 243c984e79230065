#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_clock.h"

/// Where the sweep's own log goes, a line at a time.
class LogSink {
 public:
  virtual ~LogSink() = default;

  /// Appends `line`, which ends in a line feed, in one write.
  virtual void Append(std::string_view line) = 0;
};

/// The log that BRIMSWEEP_LOG names (`value`): none when it is unset or
/// empty, else the file `value`, opened once for appending as every log is
/// (see LogFile::Open). A file that cannot be opened gets one line, naming it
/// and why, handed to `complain`, and there is no log; the sweep runs all the
/// same. A line that later cannot be written is lost without a word.
std::unique_ptr<LogSink> OpenSweepLog(std::optional<std::string_view> value,
                                      void (*complain)(std::string_view line));

/// What became of the areas of a sweep, for its closing summary.
struct SweepTally {
  /// The areas cleaned and those skipped, from the third on.
  int cleaned = 0;
  int skipped = 0;
  /// The areas past the table, never swept.
  std::int64_t past_table = 0;
};

/// The sweep's own log. Each event is one line in the conventions of every
/// log (see LogLine): the local time, then "brimsweep", which tells the
/// sweep's lines from brimcmd's when both log to one file, the event's name
/// and its fields. Without a sink, nothing is written and the clock is never
/// read.
class SweepLog {
 public:
  /// No log at all.
  SweepLog() = default;
  SweepLog(LogSink* sink, LogClock& clock) : sink_(sink), clock_(&clock) {}

  /// "start", `title` (the program's name and version), the current
  /// `directory`, then one field for each of `drives`, or "no drives".
  void Start(std::string_view title, std::string_view directory,
             const std::vector<std::string>& drives);

  /// A reading of the clock, for Command.
  std::chrono::nanoseconds Mark() const;

  /// "run", the command `text` handed to the interpreter, "exit N" with its
  /// exit status (or "not started" when it could not be started), and the
  /// time taken since `mark` as "N.NNNs".
  void Command(std::string_view text, std::optional<int> status, std::chrono::nanoseconds mark);

  /// "skip", the area `what` and `why` it was not swept.
  void Skip(std::string_view what, std::string_view why);

  /// "note" and a `line` told to an operator who cannot see the screen.
  void Note(std::string_view line);

  /// "fatal" and the fatal `report` that ended the run.
  void Fatal(std::string_view report);

  /// "end", "cleaned N", "skipped N", "past the table N" from `tally`, and
  /// the time since Start as "N.NNNs".
  void End(const SweepTally& tally);

 private:
  void Write(std::initializer_list<std::string_view> fields);

  LogSink* sink_ = nullptr;
  LogClock* clock_ = nullptr;
  std::chrono::nanoseconds started_{0};
};
