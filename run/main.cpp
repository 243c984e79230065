#include "platform/display.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/handlers.h"
#include "platform/process.h"
#include "platform/system.h"
#include "run/driver.h"

int main() {
  std::unique_ptr<Display> display = OpenPlatformDisplay();
  std::unique_ptr<Handlers> handlers = OpenPlatformHandlers();
  const Environment environment = ProgramEnvironment();
  std::unique_ptr<FileSystem> files = OpenHostFileSystem(environment);
  std::unique_ptr<ProcessStarter> starter = OpenPlatformProcessStarter(environment);
  RunProgram({*display, *handlers, *files, *starter, environment, DosMajorVersion(),
              WorkingStoreAvailable()});
  return 0;
}
