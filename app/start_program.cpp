#include "app/start_program.h"

#include "app/globals.h"
#include "app/window_table.h"
#include "platform/skin/skin_loading.h"
#include "platform/ui/framework.h"

namespace varnock {

int startProgram() {
  ui::initFramework();
  constructGlobals();
  ui::registerExitRoutine(shutdownGlobals);
  // Without the skin library windows keep their own look; nothing to report.
  (void)loadSkinLibrary(*g_skinModule);
  // Without its first window the program would wait for nothing.
  if (!openLauncherWindow()) ui::endProgram();
  ui::runMessageLoop();
  return 0;
}

}  // namespace varnock
