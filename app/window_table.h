// The program's windows, each open at most once at a time: one registry for all of them.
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
inline constexpr int kWindowNameCount = static_cast<int>(WindowName::Pending) + 1;

// The open-once slot of a window: slot.open(factory) makes it or brings the open one forward;
// slot.live() is the open window or null.
ui::SingleWindow& windowSlot(WindowName name);

// Each opens its window or brings the open one forward; false when it could not be made.
bool openLauncherWindow();
bool openToolbarWindow();
bool openThanksWindow();
bool openPendingWindow();
bool openPickBoxWindow();
bool openFormulaWindow();
bool openAmountWindow();
bool openNotepadWindow();
bool openMarkTransferWindow();
bool openAtlasDownloaderWindow();

}  // namespace varnock
