#include "tools/brimcmd/execute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/brimcmd/lookup.h"
#include "tools/brimcmd/names.h"
#include "tools/brimcmd/output.h"

namespace {

constexpr int kFailed = 1;
constexpr int kSignalBase = 128;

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
  // false, after saying why, when one cannot be opened.
  bool Redirect(const Command& command, const Environment& environment) {
    if (!command.input.empty() && !Open(command.input, O_RDONLY, false, environment, &in_)) {
      return false;
    }
    int mode = O_WRONLY | O_CREAT | (command.append ? O_APPEND : O_TRUNC);
    return command.output.empty() || Open(command.output, mode, true, environment, &out_);
  }

  // Takes ownership of a descriptor made for this command (a pipe's end).
  void Own(int fd) { opened_.push_back(fd); }

  int in() const { return in_; }
  int out() const { return out_; }

 private:
  bool Open(const std::string& name, int flags, bool to_create, const Environment& environment,
            int* fd) {
    HostName host = HostFile(name, environment, to_create);
    if (!host.status.ok()) {
      Complain(LookupFailure(host.status), name);
      return false;
    }
    int opened = ::open(host.path.c_str(), flags | O_CLOEXEC, 0666);
    if (opened < 0) {
      Complain(std::string("Cannot open ") + name + ": " + std::strerror(errno));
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

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program a command names; its process id, or -1 after saying why
// it could not be started.
pid_t StartProgram(const Command& command, const Streams& streams, Session& session) {
  const std::string& word = command.words.front();
  std::optional<std::string> program = FindProgram(word, session.environment);
  if (!program) {
    Complain("Bad command or file name");
    return -1;
  }
  std::vector<std::string> arguments{word};
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    arguments.push_back(HostArgument(command.words[i], session.environment));
  }
  std::vector<std::string> entries = session.environment;
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(entries);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.in() != STDIN_FILENO) {
    posix_spawn_file_actions_adddup2(&actions, streams.in(), STDIN_FILENO);
  }
  if (streams.out() != STDOUT_FILENO) {
    posix_spawn_file_actions_adddup2(&actions, streams.out(), STDOUT_FILENO);
  }
  pid_t pid = 0;
  int err = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    Complain(std::string("Cannot run ") + word + ": " + std::strerror(err));
    return -1;
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return kFailed;
    }
  }
  if (WIFSIGNALED(status)) {
    return kSignalBase + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}

int RunAlone(const Command& command, Session& session) {
  Streams streams(STDIN_FILENO, STDOUT_FILENO);
  if (!streams.Redirect(command, session.environment)) {
    return kFailed;
  }
  if (command.words.empty()) {
    return 0;
  }
  if (IsBuiltin(command.words.front())) {
    return RunBuiltin(command, session, streams.out());
  }
  pid_t pid = StartProgram(command, streams, session);
  return pid < 0 ? kFailed : Wait(pid);
}

// Starts one command of a pipe; its process id, or -1 when it could not be
// started (its status is then 1).
pid_t StartInPipe(const Command& command, const Streams& streams, Session& session) {
  if (!IsBuiltin(command.words.front())) {
    return StartProgram(command, streams, session);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(RunBuiltin(command, session, streams.out()));
  }
  if (pid < 0) {
    Complain(std::string("Cannot run ") + command.words.front() + ": " + std::strerror(errno));
  }
  return pid;
}

int RunPipe(const std::vector<Command>& commands, Session& session) {
  std::vector<pid_t> pids(commands.size(), -1);
  int next_in = STDIN_FILENO;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    int in = next_in;
    int out = STDOUT_FILENO;
    next_in = STDIN_FILENO;
    if (i + 1 < commands.size()) {
      std::array<int, 2> ends{};
      if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        Complain(std::string("Cannot make a pipe: ") + std::strerror(errno));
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
    if (streams.Redirect(commands[i], session.environment)) {
      pids[i] = StartInPipe(commands[i], streams, session);
    }
  }
  int status = kFailed;
  for (pid_t pid : pids) {
    status = pid < 0 ? kFailed : Wait(pid);
  }
  return status;
}

}  // namespace

int RunLine(std::string_view line, Session& session) {
  ParsedLine parsed = ParseLine(line);
  if (!parsed.ok) {
    Complain("The syntax of the command is incorrect.");
    return kFailed;
  }
  if (parsed.commands.size() == 1) {
    return RunAlone(parsed.commands.front(), session);
  }
  return RunPipe(parsed.commands, session);
}
