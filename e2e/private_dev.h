#pragma once

#include <functional>
#include <initializer_list>
#include <string>

/// What became of a run with a private /dev.
enum class PrivateDevRun {
  /// The body ran and returned true.
  kDone,
  /// The body returned false, or its process did not end by itself.
  kFailed,
  /// No mount namespace of its own could be had here (it needs root).
  kUnavailable,
};

/// Runs `body` in a child process with a mount namespace of its own, whose
/// /dev is a fresh tmpfs that holds nothing until `body` makes it: what a
/// test makes, opens or writes there never touches the machine's /dev.
/// Waits for the child to end.
PrivateDevRun RunWithPrivateDev(const std::function<bool()>& body);

/// What /dev holds under each of `names`, by kind: "NAME:K " each, K being c
/// (character device), p (FIFO), l (link) or - (anything else or nothing).
std::string DevKinds(std::initializer_list<const char*> names);
