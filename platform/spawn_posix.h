#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

/// The texts as the exec calls take arguments and environments: pointers to
/// each, then a null pointer. They point into `texts`, which must outlive them.
std::vector<char*> SpawnPointers(std::vector<std::string>& texts);

/// The standard input and output of a program about to start: the descriptor
/// to install as 0 and as 1, or -1 to keep the starter's own. A descriptor
/// that already is 0 or 1 is installed by losing its close-on-exec flag.
struct ChildStreams {
  int in = -1;
  int out = -1;
};

/// Starts the program file `program` (taken as it stands, no PATH search)
/// with `arguments` and the NAME=VALUE entries of `environment`, its streams
/// as `streams` say; every other descriptor closes that closes on exec.
/// Gives 0 with `*pid` set, or the errno of the failure. The caller has no
/// signal handler of its own in force (handlers are withdrawn first): the
/// child shares its memory until the program has started, and would run one
/// there.
int SpawnProgram(const std::string& program, std::vector<std::string> arguments,
                 std::vector<std::string> environment, ChildStreams streams, pid_t* pid);

/// Replaces this process with the program, as SpawnProgram would start it.
/// Returns only when it could not, with the errno of the failure.
int ExecProgram(const std::string& program, std::vector<std::string> arguments,
                std::vector<std::string> environment, ChildStreams streams);

/// Runs `body` in a copy of this process, which ends with body's result.
/// The copy's process id, or -1 with errno set.
pid_t ForkChild(const std::function<int()>& body);

/// Makes a pipe whose ends close on exec: true with `ends` set to the read
/// and the write end, or false with errno set.
bool MakePipe(int (&ends)[2]);

/// Waits for the end of the child `pid`: its exit status, 128 plus the
/// signal that ended it, or -1 when it cannot be waited for.
int WaitForChild(pid_t pid);
