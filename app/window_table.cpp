#include "app/window_table.h"

#include <array>
#include <memory>

#include "app/pending_window.h"
#include "app/toolbar_window.h"
#include "web/atlas/atlas_downloader_window.h"

namespace varnock {

ui::SingleWindow& windowSlot(WindowName name) {
  static std::array<ui::SingleWindow, static_cast<std::size_t>(WindowName::Pending) + 1> slots;
  return slots[static_cast<std::size_t>(name)];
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
