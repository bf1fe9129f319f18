#include "app/window_table.h"

#include <array>
#include <memory>

#include "app/launcher_window.h"
#include "app/pending_window.h"
#include "app/thanks_window.h"
#include "app/toolbar_window.h"
#include "web/atlas/atlas_downloader_window.h"

namespace varnock {

ui::SingleWindow& windowSlot(WindowName name) {
  static std::array<ui::SingleWindow, static_cast<std::size_t>(WindowName::Pending) + 1> slots;
  return slots[static_cast<std::size_t>(name)];
}

bool openLauncherWindow() {
  return windowSlot(WindowName::Launcher).open([] { return std::make_unique<LauncherWindow>(); }) !=
         nullptr;
}

bool openThanksWindow() {
  return windowSlot(WindowName::Thanks).open([] { return std::make_unique<ThanksWindow>(); }) !=
         nullptr;
}

bool openToolbarWindow() {
  return windowSlot(WindowName::Toolbar).open([] { return std::make_unique<ToolbarWindow>(); }) !=
         nullptr;
}

bool openPendingWindow() {
  return windowSlot(WindowName::Pending).open([] { return std::make_unique<PendingWindow>(); }) !=
         nullptr;
}

bool openAtlasDownloaderWindow() {
  return windowSlot(WindowName::AtlasDownloader).open([] {
    return std::make_unique<AtlasDownloaderWindow>();
  }) != nullptr;
}

}  // namespace varnock
