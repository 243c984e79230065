#include "platform/display.h"
#include "platform/handlers.h"
#include "platform/system.h"
#include "run/driver.h"
#include "services/console.h"
#include "services/errors.h"
#include "services/program_end.h"

int main() {
  std::unique_ptr<Display> display = OpenPlatformDisplay();
  std::unique_ptr<Handlers> handlers = OpenPlatformHandlers();
  handlers->Install();
  if (auto message = StartupMessage(DosMajorVersion(), WorkingStoreAvailable())) {
    display->WriteMessage(*message);
    handlers->Withdraw();
    return 0;
  }

  ErrorState errors;
  Console console(*display, errors);
  try {
    RunSweep(console);
  } catch (const FatalError& error) {
    WriteFatalReport(console, error.number, error.location);
  }
  EndProgram(console, *handlers);
  return 0;
}
