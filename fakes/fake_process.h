#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

/// A process starter that starts nothing: it records each call and returns
/// `result`. `during`, when set, runs in place of the program, so that a test
/// can look at the state the program would meet.
class FakeProcessStarter : public ProcessStarter {
 public:
  struct Call {
    std::string program;
    std::string tail;
    Environment environment;
  };

  CallResult StartAndWait(std::string_view program, std::string_view tail,
                          const Environment& environment) override {
    calls.push_back({std::string(program), std::string(tail), environment});
    if (trace != nullptr) {
      trace->emplace_back("start");
    }
    if (during) {
      during();
    }
    return result;
  }

  CallResult result = CallResult::Ok();
  std::function<void()> during;
  std::vector<Call> calls;
  std::vector<std::string>* trace = nullptr;
};
