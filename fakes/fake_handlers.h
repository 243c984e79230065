#pragma once

#include <string>
#include <vector>

#include "platform/handlers.h"

/// Handlers that only keep count: how often each call came, and the calls in
/// their order ("install", "withdraw"). When `trace` is set, the calls are
/// also appended to it, so that a test can see them among other fakes' calls.
class FakeHandlers : public Handlers {
 public:
  void Install() override { Note("install", installs); }
  void Withdraw() override { Note("withdraw", withdrawals); }

  /// True while the program's handlers are in force (more installs than
  /// withdrawals).
  bool Installed() const { return installs > withdrawals; }

  int installs = 0;
  int withdrawals = 0;
  std::vector<std::string> calls;
  std::vector<std::string>* trace = nullptr;

 private:
  void Note(const char* call, int& count) {
    ++count;
    calls.emplace_back(call);
    if (trace != nullptr) {
      trace->emplace_back(call);
    }
  }
};
