#include "tools/brimcmd/execute.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/descriptors_posix.h"
#include "platform/open_beneath_posix.h"
#include "platform/spawn_posix.h"
#include "tools/brimcmd/plan.h"
#include "tools/brimcmd/report.h"

namespace {

// The descriptors one command reads and writes, closing on the way out those
// it opened itself.
class Streams {
 public:
  Streams(int in, int out) : in_(in), out_(out) {}
  ~Streams() {
    for (int fd : opened_) {
      ::close(fd);
    }
  }
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;

  // Opens the step's redirections in place of the given descriptors; why,
  // when one cannot be opened. Each is opened beneath its drive's directory,
  // its last component included, so that a link put on the way since the
  // lookup cannot carry a read or a write out of the drive.
  std::optional<Failure> Redirect(const Step& step) {
    for (const Redirection& redirection : step.redirections) {
      bool input = redirection.op == "<";
      int flags =
          input ? O_RDONLY : O_WRONLY | O_CREAT | (redirection.op == ">>" ? O_APPEND : O_TRUNC);
      int opened = OpenBeneath(redirection.root, redirection.host, flags, 0666);
      if (opened < 0) {
        return HostError("Cannot open", redirection.name, redirection.host, errno);
      }
      opened_.push_back(opened);
      (input ? in_ : out_) = opened;
      (input ? in_redirected_ : out_redirected_) = true;
    }
    return std::nullopt;
  }

  // Takes ownership of a descriptor made for this command (a pipe's end).
  void Own(int fd) { opened_.push_back(fd); }

  int Out() const { return out_; }

  // The streams of a program started with them. A redirection may have been
  // opened onto descriptor 0 or 1 itself when the interpreter was started
  // with it closed, and is close-on-exec like every descriptor the
  // interpreter opens: so what counts is whether the stream was redirected.
  ChildStreams ForProgram() const {
    return {in_redirected_ || in_ != STDIN_FILENO ? in_ : -1,
            out_redirected_ || out_ != STDOUT_FILENO ? out_ : -1};
  }

 private:
  int in_;
  int out_;
  bool in_redirected_ = false;
  bool out_redirected_ = false;
  std::vector<int> opened_;
};

// What carrying out a line came to: its status, and what could not be done.
struct LineOutcome {
  int status = 0;
  std::vector<Failure> failures;

  // Takes a command's outcome in, telling the operator of its failure.
  int Note(Outcome outcome) {
    if (outcome.failure) {
      Complain(*outcome.failure);
      failures.push_back(std::move(*outcome.failure));
    }
    return outcome.status;
  }
};

Failure CannotRun(const Step& step, int err) {
  return HostError("Cannot run", step.word, step.program, err);
}

int Wait(pid_t pid) {
  int status = WaitForChild(pid);
  return status < 0 ? kCommandFailed : status;
}

Outcome RunAlone(const Step& step, Session& session) {
  if (step.failure) {
    return Outcome::Failed(*step.failure);
  }
  Streams streams(STDIN_FILENO, STDOUT_FILENO);
  if (std::optional<Failure> failure = streams.Redirect(step)) {
    return Outcome::Failed(*failure);
  }
  if (step.action) {
    return step.action(session, streams.Out());
  }
  if (step.program.empty()) {
    return {};
  }
  pid_t pid = 0;
  int err =
      SpawnProgram(step.program, step.arguments, session.environment, streams.ForProgram(), &pid);
  return err != 0 ? Outcome::Failed(CannotRun(step, err)) : Outcome{Wait(pid), std::nullopt};
}

// Starts one command of a pipe with its streams; its process id, or -1 with
// `*failure` set when it could not be started. `next_in` is the read end of
// the pipe after it, or STDIN_FILENO for none.
pid_t StartInPipe(const Step& step, const Streams& streams, int next_in, Session& session,
                  std::optional<Failure>* failure) {
  pid_t pid = -1;
  if (step.action) {
    // The built-in acts in a process of its own, which tells its own failure.
    // A program loses the read end of its own output on exec; the built-in
    // must close it itself, or a reader that quits early leaves it writing
    // into a full pipe that it holds open for ever.
    pid = ForkChild([&] {
      if (next_in != STDIN_FILENO) {
        ::close(next_in);
      }
      Outcome outcome = step.action(session, streams.Out());
      if (outcome.failure) {
        Complain(*outcome.failure);
      }
      return outcome.status;
    });
    if (pid < 0) {
      *failure = CannotRun(step, errno);
    }
  } else if (int err = SpawnProgram(step.program, step.arguments, session.environment,
                                    streams.ForProgram(), &pid);
             err != 0) {
    *failure = CannotRun(step, err);
    pid = -1;
  }
  return pid;
}

void RunPipe(const std::vector<Step>& steps, Session& session, LineOutcome& outcome) {
  std::vector<pid_t> pids(steps.size(), -1);
  int next_in = STDIN_FILENO;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    int in = next_in;
    int out = STDOUT_FILENO;
    next_in = STDIN_FILENO;
    if (i + 1 < steps.size()) {
      int ends[2] = {-1, -1};
      if (!MakePipe(ends)) {
        outcome.Note(Outcome::Failed(HostError("Cannot make a pipe", {}, {}, errno)));
        if (in != STDIN_FILENO) {
          ::close(in);
        }
        break;
      }
      out = ends[1];
      next_in = ends[0];
    }
    // The interpreter's own copies of the pipe's ends close once the
    // command has them, so that the next command sees the end of its input.
    Streams streams(in, out);
    if (in != STDIN_FILENO) {
      streams.Own(in);
    }
    if (out != STDOUT_FILENO) {
      streams.Own(out);
    }
    std::optional<Failure> failure = steps[i].failure;
    if (!failure) {
      failure = streams.Redirect(steps[i]);
    }
    if (!failure) {
      pids[i] = StartInPipe(steps[i], streams, next_in, session, &failure);
    }
    if (failure) {
      outcome.Note(Outcome::Failed(*failure));
    }
  }
  for (pid_t pid : pids) {
    outcome.status = pid < 0 ? kCommandFailed : Wait(pid);
  }
}

LineOutcome CarryOut(const Plan& plan, Session& session) {
  LineOutcome outcome;
  if (plan.failure) {
    outcome.status = outcome.Note(Outcome::Failed(*plan.failure));
  } else if (plan.steps.size() == 1) {
    outcome.status = outcome.Note(RunAlone(plan.steps.front(), session));
  } else {
    RunPipe(plan.steps, session, outcome);
  }
  return outcome;
}

// A dry run carries out nothing but what changes only the interpreter; what
// could not be carried out is told as it would be.
LineOutcome DryRun(const Plan& plan, Session& session) {
  LineOutcome outcome;
  if (plan.failure) {
    outcome.status = outcome.Note(Outcome::Failed(*plan.failure));
    return outcome;
  }
  for (const Step& step : plan.steps) {
    outcome.status = step.failure ? outcome.Note(Outcome::Failed(*step.failure)) : 0;
  }
  const Step& alone = plan.steps.front();
  if (plan.steps.size() == 1 && !alone.failure && alone.acts_in_dry_run) {
    outcome.status = outcome.Note(alone.action(session, STDOUT_FILENO));
  }
  return outcome;
}

// Carries a program out by replacing the interpreter with it, as a shell
// does with its last command: one process start fewer, and whoever started
// the interpreter sees the program's own end. Every descriptor the
// interpreter opened closes on exec, it catches and blocks no signal, so the
// program starts as it would have from the interpreter's parent. Returns
// only when the program could not be started.
int ExecInPlace(const Step& step, Session& session) {
  Streams streams(STDIN_FILENO, STDOUT_FILENO);
  LineOutcome outcome;
  if (std::optional<Failure> failure = streams.Redirect(step)) {
    return outcome.Note(Outcome::Failed(*failure));
  }
  int err = ExecProgram(step.program, step.arguments, session.environment, streams.ForProgram());
  // Standard error is never redirected, so the complaint still reaches the
  // operator.
  return outcome.Note(Outcome::Failed(CannotRun(step, err)));
}

// The log line goes out in one write to a file opened for appending, so
// that the lines of interpreters logging side by side never mix.
void Report(const Reporting& reporting, const std::string& text) {
  if (!reporting.log) {
    WriteAll(STDERR_FILENO, text);
  } else if (int err = 0; !reporting.log->Append(text, &err)) {
    Complain(HostError("Cannot write the log", reporting.log_name, {}, err));
  }
}

int Run(std::string_view line, Session& session, const Reporting& reporting, bool last) {
  ParsedLine parsed = ParseLine(line);
  bool reported = reporting.dry_run || reporting.log;
  std::time_t now = std::time(nullptr);
  std::tm started{};
  ::localtime_r(&now, &started);
  auto begin = std::chrono::steady_clock::now();
  Plan plan = MakePlan(parsed, session.environment, reported);
  // A logged program is waited for, so that its end can be logged.
  if (last && !reported && plan.steps.size() == 1 && !plan.steps.front().program.empty()) {
    return ExecInPlace(plan.steps.front(), session);
  }
  LineOutcome outcome = reporting.dry_run ? DryRun(plan, session) : CarryOut(plan, session);
  if (reported) {
    auto taken = std::chrono::steady_clock::now() - begin;
    std::optional<int> status;
    if (!reporting.dry_run) {
      status = outcome.status;
    }
    Report(reporting,
           FormatLogLine(started, line, plan, DescribeOutcome(status, outcome.failures), taken));
  }
  return outcome.status;
}

}  // namespace

int RunLine(std::string_view line, Session& session, const Reporting& reporting) {
  return Run(line, session, reporting, false);
}

int RunLastLine(std::string_view line, Session& session, const Reporting& reporting) {
  return Run(line, session, reporting, true);
}
