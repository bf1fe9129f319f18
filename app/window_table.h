// The program's windows, each open at most once at a time.
#pragma once

#include "platform/ui/open_once.h"

namespace varnock {

enum class WindowName {
  Launcher,
  Toolbar,
  Thanks,
  MarkTransfer,
  Notepad,
  PickBox,
  AtlasDownloader,
  Amount,
  Formula,
  Pending,
};

// The open-once slot of a window: slot.open(factory) makes it or brings the open one forward;
// slot.live() is the open window or null.
ui::SingleWindow& windowSlot(WindowName name);

// Each opens its window or brings the open one forward; false when it could not be made.
bool openLauncherWindow();
bool openToolbarWindow();
bool openThanksWindow();
bool openPendingWindow();
bool openAtlasDownloaderWindow();

}  // namespace varnock
