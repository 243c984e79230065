/*
 * Writes the sweep's events to an optional log file. OpenSweepLog gives a sink or null, and
 * SweepLog turns each event into a line for it. With a null sink the event methods return before
 * they touch the clock. SweepLog only borrows the sink, so whoever holds the sink must keep it
 * alive as long as events are logged.
 */
#include "services/sweep_log.h"

#include "platform/log_file.h"
#include "services/log_line.h"

namespace {

class FileSink final : public LogSink {
 public:
  explicit FileSink(LogFile file) : file_(std::move(file)) {}

  // A log that fills up must not stop the sweep; the screen says what ran.
  void Append(std::string_view line) override { file_.Append(line); }

 private:
  LogFile file_;
};

}  // namespace

std::unique_ptr<LogSink> OpenSweepLog(std::optional<std::string_view> value,
                                      void (*complain)(std::string_view line)) {
  // An unset value is tested first, as only a set one may be dereferenced.
  if (!value || value->empty()) {
    return nullptr;
  }
  std::string why;
  std::optional<LogFile> file = LogFile::Open(std::string(*value), &why);
  if (!file) {
    complain("brimsweep: cannot log to BRIMSWEEP_LOG=" + std::string(*value) + ": " + why +
             "; sweeping without the log\n");
    return nullptr;
  }
  return std::make_unique<FileSink>(std::move(*file));
}

// Uses the sink and the clock without a check, so each caller must first make sure that there is a
// sink.
void SweepLog::Write(std::initializer_list<std::string_view> fields) {
  sink_->Append(LogLine(clock_->LocalTime(), fields));
}

void SweepLog::Start(std::string_view title, std::string_view directory,
                     const std::vector<std::string>& drives) {
  if (sink_ == nullptr) {
    return;
  }
  // End measures the whole sweep from this reading, so Start must come before it.
  started_ = clock_->Steady();
  // The drives vary in number: the line is built field by field.
  std::string line = LogLine(clock_->LocalTime(), {"brimsweep", "start", title, directory});
  // Takes off LogLine's line feed so that the drives can follow on the same line; it is put back
  // after the last one.
  line.pop_back();
  for (const std::string& drive : drives) {
    // These fields bypass LogLine, so they are escaped here.
    line += '\t' + LogField(drive);
  }
  line += drives.empty() ? "\tno drives\n" : "\n";
  sink_->Append(line);
}

std::chrono::nanoseconds SweepLog::Mark() const {
  // Zero is harmless without a sink, since Command then returns before using it.
  return sink_ == nullptr ? std::chrono::nanoseconds(0) : clock_->Steady();
}

void SweepLog::Command(std::string_view text, std::optional<int> status,
                       std::chrono::nanoseconds mark) {
  if (sink_ == nullptr) {
    return;
  }
  std::string outcome = status ? "exit " + std::to_string(*status) : "not started";
  // The temporary strings live until this call returns, so the views in the list stay valid while
  // the line is built.
  Write({"brimsweep", "run", text, outcome, LogSeconds(clock_->Steady() - mark)});
}

void SweepLog::Skip(std::string_view what, std::string_view why) {
  if (sink_ != nullptr) {
    Write({"brimsweep", "skip", what, why});
  }
}

void SweepLog::Note(std::string_view line) {
  if (sink_ != nullptr) {
    Write({"brimsweep", "note", line});
  }
}

void SweepLog::Fatal(std::string_view report) {
  if (sink_ != nullptr) {
    Write({"brimsweep", "fatal", report});
  }
}

void SweepLog::End(const SweepTally& tally) {
  if (sink_ == nullptr) {
    return;
  }
  Write({"brimsweep", "end", "cleaned " + std::to_string(tally.cleaned),
         "skipped " + std::to_string(tally.skipped),
         "past the table " + std::to_string(tally.past_table),
         LogSeconds(clock_->Steady() - started_)});
}
