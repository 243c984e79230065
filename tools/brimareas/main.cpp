/*
 * Runs one conversion from the command line to the exit status. Source lines pass through a
 * LineSplitter to an AreaListConverter, either directly or, for a configuration, as areas
 * collected first; the converter's bytes go to a Spool. Only when the whole source has been read
 * and at least one area converted is the spool copied to the output, with the front lines put in
 * at their place. Every failure before that leaves the output untouched. The converter's callbacks
 * refer to the spool and the reporter, which must therefore outlive it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/descriptors_posix.h"
#include "platform/log_file.h"
#include "services/log_line.h"
#include "tools/brimareas/convert.h"
#include "tools/brimareas/crashmail_prefs.h"
#include "tools/brimareas/lines.h"
#include "tools/brimareas/options.h"

namespace {

constexpr int kNoneConverted = 1;
constexpr int kTrouble = 2;
constexpr std::size_t kChunk = 65536;

// Where the run's messages go: standard error, and the log when there is
// one. Past the first twenty warnings only their number is told.
class Reporter {
 public:
  // A log is optional: with BRIMCMD_LOG unset or empty there is none, and one that cannot be
  // opened costs a message on standard error while the run goes on.
  explicit Reporter(const Environment& environment) {
    auto path = EnvironmentValue(environment, "BRIMCMD_LOG");
    if (path && !path->empty()) {
      std::string why;
      log_ = LogFile::Open(std::string(*path), &why);
      if (!log_) {
        Say("cannot log to " + ShownPath(*path) + ": " + why);
      }
    }
  }

  void Say(const std::string& message) const {
    WriteAll(STDERR_FILENO, "brimareas: " + message + "\n");
    if (log_) {
      std::time_t now = std::time(nullptr);
      std::tm when{};
      ::localtime_r(&now, &when);
      log_->Append(LogLine(when, {"brimareas", message}));
    }
  }

  void Warn(const std::string& message) {
    // Counted before it is compared, so warnings 1 to 20 are shown and the 21st is only counted.
    // After 23 warnings Finish tells of 3 more.
    if (++warnings_ <= kShown) {
      Say(message);
    }
  }

  // Tells how many warnings were not shown, once.
  void Finish() {
    if (warnings_ > kShown) {
      Say(std::to_string(warnings_ - kShown) + " more warnings like these");
    }
    // Bringing the count back to 20 keeps a second call silent, as when main has called this and
    // then ends through fail.
    warnings_ = std::min(warnings_, kShown);
  }

 private:
  static constexpr std::int64_t kShown = 20;
  std::optional<LogFile> log_;
  std::int64_t warnings_ = 0;
};

// The new list until it is whole: an unnamed file of this process's own, so
// that neither memory nor a leftover file grows with the list.
class Spool {
 public:
  explicit Spool(const Environment& environment) {
    auto tmp = EnvironmentValue(environment, "TMPDIR");
    std::string dir = tmp && !tmp->empty() ? std::string(*tmp) : "/tmp";
    // O_TMPFILE makes a file that never has a name, but not every file system supports it; then a
    // named file is made and unlinked at once.
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      std::string name = dir + "/brimareas-XXXXXX";
      // mkostemp writes the name it chose over the X's, so the unlink removes that very file. Its
      // contents stay reachable through fd_ until that is closed.
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) {
        ::unlink(name.c_str());
      }
    }
    // The constructor only records the failure; Flush returns it, and main asks for it once the
    // conversion is done.
    error_ = fd_ < 0 ? errno : 0;
  }
  ~Spool() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // A copy would close the same descriptor a second time.
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void Write(std::string_view bytes) {
    // Small writes are gathered here until 65536 bytes are waiting, to save system calls.
    pending_ += bytes;
    if (pending_.size() >= kChunk) {
      Flush();
    }
  }

  // 0, or the errno of the first step that failed.
  int Flush() {
    // After the first failure nothing more is written, but the pending bytes are still dropped so
    // that memory does not grow. They count in size_ all the same, so Size describes the file only
    // when this has returned 0. Call it before CopyTo, which reads the file and not pending_.
    if (error_ == 0 && !pending_.empty() && !WriteAll(fd_, pending_)) {
      error_ = errno;
    }
    size_ += pending_.size();
    pending_.clear();
    return error_;
  }

  // Writes to `out` the bytes from `from` to `to`; 0 or an errno.
  int CopyTo(int out, std::uint64_t from, std::uint64_t to) const {
    std::array<char, kChunk> buffer{};
    while (from < to) {
      std::size_t want = std::min<std::uint64_t>(buffer.size(), to - from);
      // pread takes its own position and leaves the file's offset alone, so ranges can be copied
      // in any order. A short read is fine: `from` advances by what was got.
      ssize_t got = ::pread(fd_, buffer.data(), want, static_cast<off_t>(from));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        // An end of file before `to` sets no errno, so EIO stands for it.
        return got < 0 ? errno : EIO;
      }
      if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
        return errno;
      }
      from += static_cast<std::uint64_t>(got);
    }
    return 0;
  }

  std::uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string pending_;
  std::uint64_t size_ = 0;
};

// Feeds the text of `fd` to `splitter`; 0 or the errno of the failed read.
// Stops at the first NUL byte.
int ReadLines(int fd, LineSplitter& splitter) {
  std::array<char, kChunk> buffer{};
  while (!splitter.HeldNul()) {
    ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return errno;
    }
    if (count == 0) {
      break;
    }
    splitter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
  }
  // Hands over a last line that has no line end. A failed read returns before this, so its
  // unfinished line is not delivered.
  splitter.Finish();
  return 0;
}

std::string Named(const std::string& operand, const char* standard) {
  return operand == "-" ? standard : operand;
}

bool IsStandardOutput(const std::string& output) {
  return output == "-" || output == "/dev/stdout";
}

// What became of OUTPUT when nothing was written.
std::string Untouched(const std::string& output) {
  return IsStandardOutput(output) ? "nothing written" : output + " left as it was";
}

// Why OUTPUT cannot take the new list, before anything is read; empty when
// it can. A read-only file is kept, as DOS keeps it.
std::string Refusal(const std::string& output) {
  switch (HowReplaced(output)) {
    case Replacing::kReplaced:
    case Replacing::kWrittenInPlace:
      return {};
    case Replacing::kReadOnly:
      return "Access denied";
    case Replacing::kNotAFile:
      break;
  }
  // The refusal is settled by now; this only picks its wording, with the system's own text for a
  // directory.
  struct stat st {};
  return ::stat(output.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
             ? std::strerror(EISDIR)
             : "Cannot replace what is not a file";
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = ParseAreasOptions(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!parsed.options) {
    WriteAll(STDERR_FILENO, "brimareas: " + parsed.error + "\nTry 'brimareas --help'.\n");
    return kTrouble;
  }
  const AreasOptions& options = *parsed.options;
  if (options.info != InfoRequest::kNone) {
    return WriteInfo({"brimareas", kAreasHelp}, options.info) ? 0 : kTrouble;
  }
  const Environment environment = ProgramEnvironment();
  Reporter reporter(environment);
  // The number of warnings held back comes first, so that the reason for the failure is the last
  // message.
  auto fail = [&](const std::string& message, int status) {
    reporter.Finish();
    reporter.Say(message);
    return status;
  };

  // Asked before the source is opened, so that an output that cannot be written does not cost a
  // whole read of a pipe.
  if (!IsStandardOutput(options.output)) {
    if (std::string why = Refusal(options.output); !why.empty()) {
      return fail("cannot write " + options.output + ": " + why, kTrouble);
    }
  }
  Spool spool(environment);
  auto warn = [&](const std::string& message) { reporter.Warn(message); };
  std::string source =
      options.crashmail ? *options.crashmail : Named(options.input, "standard input");
  std::vector<PrefsArea> areas;
  int read_error = 0;
  bool held_nul = false;
  auto too_long = [&](std::int64_t number) {
    reporter.Warn("line " + std::to_string(number) + ": longer than " +
                  std::to_string(LineSplitter::kLongestLine) + " bytes; left out");
  };

  // Made late because a configuration's front areas are known only once all its areas have been
  // read; for a list it is made before the first line.
  std::optional<AreaListConverter> converter;
  auto make_converter = [&](const FrontAreas& front) {
    converter.emplace(
        ReadDriveMap(environment), front, options.skip,
        [&](std::string_view bytes) { spool.Write(bytes); }, warn);
  };
  if (options.crashmail) {
    Descriptor prefs(::open(options.crashmail->c_str(), O_RDONLY | O_CLOEXEC));
    if (prefs.Get() < 0) {
      return fail("cannot read " + source + ": " + std::strerror(errno), kTrouble);
    }
    // The whole configuration first: the bad area may come after the others.
    LineSplitter splitter([&](std::int64_t number, std::string_view text, bool cut) {
      if (cut) {
        too_long(number);
      } else if (auto area = ReadPrefsArea(number, text)) {
        areas.push_back(std::move(*area));
      }
    });
    read_error = ReadLines(prefs.Get(), splitter);
    held_nul = splitter.HeldNul();
  } else {
    // For standard input the Descriptor gets -1, so that it does not own a descriptor this program
    // did not open.
    Descriptor file(options.input == "-" ? -1
                                         : ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC));
    int in = options.input == "-" ? STDIN_FILENO : file.Get();
    if (in < 0) {
      return fail("cannot read " + source + ": " + std::strerror(errno), kTrouble);
    }
    make_converter(options.front);
    LineSplitter splitter([&](std::int64_t number, std::string_view text, bool cut) {
      if (cut) {
        too_long(number);
      } else {
        converter->TextLine(number, text);
      }
    });
    read_error = ReadLines(in, splitter);
    held_nul = splitter.HeldNul();
  }
  if (read_error != 0) {
    return fail("cannot read " + source + ": " + std::strerror(read_error), kTrouble);
  }
  // Lines before the NUL may already be in the spool, but returning here means that they are not
  // copied to the output.
  if (held_nul) {
    return fail(source + " is not text (it holds NUL bytes); " + Untouched(options.output),
                kTrouble);
  }
  if (options.crashmail) {
    PrefsList prefs_list = ListPrefsAreas(areas, options.front);
    for (const std::string& note : prefs_list.notes) {
      reporter.Say(note);
    }
    make_converter(prefs_list.front);
    for (const PrefsArea& area : prefs_list.listed) {
      converter->Area(area.line, area.path, area.tag);
    }
  }

  // Finish comes before the flush, so that whatever the converter has written to the spool by its
  // end is in the file when fill reads it.
  ConvertedList list = converter->Finish();
  reporter.Finish();
  if (int err = spool.Flush(); err != 0) {
    return fail(std::string("cannot keep the new list: ") + std::strerror(err), kTrouble);
  }
  std::string output = Named(options.output, "standard output");
  if (list.areas == 0) {
    return fail("no area converted; " + Untouched(options.output), kNoneConverted);
  }
  // Puts the front lines in at front_at. With front_at 100 and a spool of 900 bytes, it writes
  // bytes 0 to 99, then the front, then 100 to 899. The first error ends it and is returned as an
  // errno.
  auto fill = [&](int out) {
    int err = spool.CopyTo(out, 0, list.front_at);
    if (err == 0 && !WriteAll(out, list.front)) {
      err = errno;
    }
    return err != 0 ? err : spool.CopyTo(out, list.front_at, spool.Size());
  };
  if (IsStandardOutput(options.output)) {
    if (int err = fill(STDOUT_FILENO); err != 0) {
      return fail("cannot write standard output: " + std::string(std::strerror(err)), kTrouble);
    }
    return 0;
  }
  // A sweep reading a file OUTPUT meanwhile sees the old list or the new one,
  // never a part of it; a device or a FIFO is written in place.
  if (int err = ReplaceFile(options.output, fill).error; err != 0) {
    return fail("cannot write " + output + ": " + std::strerror(err), kTrouble);
  }
  return 0;
}
