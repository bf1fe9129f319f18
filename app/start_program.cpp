#include "app/start_program.h"

#include "app/globals.h"
#include "app/window_table.h"
#include "platform/ui/framework.h"

namespace varnock {

int startProgram() {
  ui::initFramework();
  ui::registerExitRoutine(shutdownGlobals);
  // Without its first window the program would wait for nothing.
  if (!openToolbarWindow()) ui::endProgram();
  ui::runMessageLoop();
  return 0;
}

}  // namespace varnock
