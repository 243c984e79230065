#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

/// A process starter that starts nothing: it records each call and returns
/// `result`, with `exit_status` as the program's when `result` is a success.
/// `during`, when set, runs in place of the program, so that a test can look
/// at the state the program would meet.
class FakeProcessStarter : public ProcessStarter {
 public:
  struct Call {
    std::string program;
    std::string tail;
    Environment environment;
  };

  CallResult StartAndWait(std::string_view program, std::string_view tail,
                          const Environment& environment, int* status) override {
    calls.push_back({std::string(program), std::string(tail), environment});
    if (trace != nullptr) {
      trace->emplace_back("start");
    }
    if (during) {
      during();
    }
    if (result.Succeeded()) {
      *status = exit_status;
    }
    return result;
  }

  CallResult result = CallResult::Ok();
  int exit_status = 0;
  std::function<void()> during;
  std::vector<Call> calls;
  std::vector<std::string>* trace = nullptr;
};
