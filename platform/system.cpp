#include "platform/system.h"

#include <cstdlib>

namespace {

// The texts of a run (a 255-character item, four configuration items, 100 area
// paths, command lines) and the reader's block fit many times over.
constexpr std::size_t kWorkingStoreBytes = std::size_t{256} * 1024;

}  // namespace

// The layer offers what DOS 5 offered the run.
int DosMajorVersion() {
  return 5;
}

bool WorkingStoreAvailable() {
  void* store = std::malloc(kWorkingStoreBytes);
  std::free(store);
  return store != nullptr;
}
