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
#include "platform/spawn_posix.h"
#include "tools/brimcmd/lookup.h"
#include "tools/brimcmd/names.h"
#include "tools/brimcmd/output.h"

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

  // Opens the command's redirections in place of the given descriptors;
  // false, after saying why, when one cannot be opened. In a dry run they are
  // only found.
  bool Redirect(const Command& command, Session& session) {
    if (!command.input.empty() && !Open(command.input, O_RDONLY, "<", session, &in_)) {
      return false;
    }
    int mode = O_WRONLY | O_CREAT | (command.append ? O_APPEND : O_TRUNC);
    return command.output.empty() ||
           Open(command.output, mode, command.append ? ">>" : ">", session, &out_);
  }

  // Takes ownership of a descriptor made for this command (a pipe's end).
  void Own(int fd) { opened_.push_back(fd); }

  int In() const { return in_; }
  int Out() const { return out_; }

 private:
  bool Open(const std::string& name, int flags, std::string_view op, Session& session, int* fd) {
    HostName host = HostFile(name, session.environment, op != "<", CaseChoicesOf(session.trace));
    if (!host.status.Succeeded()) {
      Complain(LookupFailure(host.status), name);
      return false;
    }
    TraceRedirection(session.trace, op, host.path);
    if (session.dry_run) {
      return true;
    }
    int opened = ::open(host.path.c_str(), flags | O_CLOEXEC, 0666);
    if (opened < 0) {
      FailErrno("Cannot open", name, errno);
      return false;
    }
    opened_.push_back(opened);
    *fd = opened;
    return true;
  }

  int in_;
  int out_;
  std::vector<int> opened_;
};

// A command naming a program, ready to start: the program file and the
// arguments, DOS paths among them turned into host paths.
struct Invocation {
  std::string program;
  std::vector<std::string> arguments;
};

// nullopt, after saying so, when the command names no program.
std::optional<Invocation> Prepare(const Command& command, Session& session) {
  const std::string& word = command.words.front();
  std::vector<CaseChoice>* choices = CaseChoicesOf(session.trace);
  std::optional<std::string> program = FindProgram(word, session.environment, choices);
  if (!program) {
    TraceWord(session.trace, word);
    TraceNotFound(session.trace);
    Complain("Bad command or file name");
    return std::nullopt;
  }
  TraceWord(session.trace, *program);
  Invocation invocation{std::move(*program), {word}};
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    invocation.arguments.push_back(HostArgument(command.words[i], session.environment, choices));
    TraceWord(session.trace, invocation.arguments.back());
  }
  return invocation;
}

int CannotRun(const Command& command, int err) {
  return FailErrno("Cannot run", command.words.front(), err);
}

// Whether the program's standard input, or output, is redirected: a pipe's
// end or a file instead of the interpreter's own. A redirection may have been
// opened onto descriptor 0 or 1 itself when the interpreter was started with
// it closed, and is close-on-exec like every descriptor the interpreter opens.
bool InputIsRedirected(const Command& command, const Streams& streams) {
  return streams.In() != STDIN_FILENO || !command.input.empty();
}
bool OutputIsRedirected(const Command& command, const Streams& streams) {
  return streams.Out() != STDOUT_FILENO || !command.output.empty();
}

ChildStreams StreamsOfProgram(const Command& command, const Streams& streams) {
  return {InputIsRedirected(command, streams) ? streams.In() : -1,
          OutputIsRedirected(command, streams) ? streams.Out() : -1};
}

// Starts the program a command names; its process id, or -1 after saying why
// it could not be started.
pid_t StartProgram(const Command& command, const Streams& streams, Session& session) {
  std::optional<Invocation> invocation = Prepare(command, session);
  if (!invocation) {
    return -1;
  }
  pid_t pid = 0;
  int err = SpawnProgram(invocation->program, std::move(invocation->arguments), session.environment,
                         StreamsOfProgram(command, streams), &pid);
  if (err != 0) {
    CannotRun(command, err);
    return -1;
  }
  return pid;
}

// Carries out a command naming a program by replacing the interpreter with
// it, as a shell does with its last command: one process start fewer, and
// whoever started the interpreter sees the program's own end. Every
// descriptor the interpreter opened closes on exec, it catches and blocks no
// signal, so the program starts as it would have from the interpreter's
// parent. Returns only when the program could not be started.
int ExecProgram(const Command& command, Session& session) {
  Streams streams(STDIN_FILENO, STDOUT_FILENO);
  if (!streams.Redirect(command, session)) {
    return kCommandFailed;
  }
  std::optional<Invocation> invocation = Prepare(command, session);
  if (!invocation) {
    return kCommandFailed;
  }
  int err = ExecProgram(invocation->program, std::move(invocation->arguments), session.environment,
                        StreamsOfProgram(command, streams));
  // Standard error is never redirected, so the complaint still reaches the
  // operator.
  return CannotRun(command, err);
}

int Wait(pid_t pid) {
  int status = WaitForChild(pid);
  return status < 0 ? kCommandFailed : status;
}

int RunAlone(const Command& command, Session& session) {
  TraceCommand(session.trace);
  Streams streams(STDIN_FILENO, STDOUT_FILENO);
  if (!streams.Redirect(command, session)) {
    return kCommandFailed;
  }
  if (command.words.empty()) {
    return 0;
  }
  if (Builtin builtin = FindBuiltin(command.words.front())) {
    TraceWord(session.trace, command.words.front());
    return builtin(command, session, streams.Out());
  }
  if (session.dry_run) {
    return Prepare(command, session) ? 0 : kCommandFailed;
  }
  pid_t pid = StartProgram(command, streams, session);
  return pid < 0 ? kCommandFailed : Wait(pid);
}

// Starts one command of a pipe; its process id, or -1 when it could not be
// started (its status is then 1).
pid_t StartInPipe(const Command& command, const Streams& streams, Session& session) {
  Builtin builtin = FindBuiltin(command.words.front());
  if (builtin == nullptr) {
    return StartProgram(command, streams, session);
  }
  // What the built-in finds happens in its own process: the trace gets its
  // name alone.
  TraceWord(session.trace, command.words.front());
  pid_t pid = ForkChild([&] { return builtin(command, session, streams.Out()); });
  if (pid < 0) {
    CannotRun(command, errno);
  }
  return pid;
}

// A dry run of a pipe: each command found, as it would be started, with
// neither a pipe nor a process made.
int PlanPipe(const std::vector<Command>& commands, Session& session) {
  int status = 0;
  for (const Command& command : commands) {
    TraceCommand(session.trace);
    Streams streams(STDIN_FILENO, STDOUT_FILENO);
    status = kCommandFailed;
    if (!streams.Redirect(command, session)) {
      continue;
    }
    if (FindBuiltin(command.words.front()) != nullptr) {
      TraceWord(session.trace, command.words.front());
      status = 0;
    } else if (Prepare(command, session)) {
      status = 0;
    }
  }
  return status;
}

int RunPipe(const std::vector<Command>& commands, Session& session) {
  if (session.dry_run) {
    return PlanPipe(commands, session);
  }
  std::vector<pid_t> pids(commands.size(), -1);
  int next_in = STDIN_FILENO;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    int in = next_in;
    int out = STDOUT_FILENO;
    next_in = STDIN_FILENO;
    if (i + 1 < commands.size()) {
      int ends[2] = {-1, -1};
      if (!MakePipe(ends)) {
        FailErrno("Cannot make a pipe", {}, errno);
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
    TraceCommand(session.trace);
    if (streams.Redirect(commands[i], session)) {
      pids[i] = StartInPipe(commands[i], streams, session);
    }
  }
  int status = kCommandFailed;
  for (pid_t pid : pids) {
    status = pid < 0 ? kCommandFailed : Wait(pid);
  }
  return status;
}

int Run(const ParsedLine& parsed, Session& session) {
  if (!parsed.ok) {
    Complain("The syntax of the command is incorrect.");
    return kCommandFailed;
  }
  if (parsed.commands.size() == 1) {
    return RunAlone(parsed.commands.front(), session);
  }
  return RunPipe(parsed.commands, session);
}

bool Traces(const Session& session) {
  return !session.log.empty() || session.dry_run;
}

// The log line goes out in one write to a file opened for appending, so
// that the lines of interpreters logging side by side never mix.
void Report(const Session& session, const std::string& text) {
  if (session.log.empty()) {
    WriteAll(STDERR_FILENO, text);
    return;
  }
  Descriptor log(::open(session.log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (log.Get() < 0 || !WriteAll(log.Get(), text)) {
    FailErrno("Cannot write the log", session.log, errno);
  }
}

int Traced(std::string_view line, const ParsedLine& parsed, Session& session) {
  if (!Traces(session)) {
    return Run(parsed, session);
  }
  LineTrace trace;
  session.trace = &trace;
  std::time_t now = std::time(nullptr);
  std::tm started{};
  ::localtime_r(&now, &started);
  auto begin = std::chrono::steady_clock::now();
  int status = Run(parsed, session);
  auto taken = std::chrono::steady_clock::now() - begin;
  session.trace = nullptr;
  Report(session,
         FormatLogLine(started, line, trace,
                       session.dry_run ? std::nullopt : std::optional<int>(status), taken));
  return status;
}

}  // namespace

int RunLine(std::string_view line, Session& session) {
  return Traced(line, ParseLine(line), session);
}

int RunLastLine(std::string_view line, Session& session) {
  ParsedLine parsed = ParseLine(line);
  // A logged program is waited for, so that its end can be logged.
  if (!Traces(session) && parsed.ok && parsed.commands.size() == 1) {
    const Command& command = parsed.commands.front();
    if (!command.words.empty() && FindBuiltin(command.words.front()) == nullptr) {
      return ExecProgram(command, session);
    }
  }
  return Traced(line, parsed, session);
}
