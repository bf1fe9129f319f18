#include "app/window_table.h"

#include <array>
#include <memory>

#include "app/globals.h"
#include "app/launcher_window.h"
#include "app/pending_window.h"
#include "app/thanks_window.h"
#include "app/toolbar_window.h"
#include "tools/amount/amount_window.h"
#include "tools/atlas/atlas_downloader_window.h"
#include "tools/formula/formula_window.h"
#include "tools/marks/mark_transfer_window.h"
#include "tools/notepad/notepad_window.h"
#include "tools/pick/pick_box_window.h"
#include "varnock/settings.h"

namespace varnock {

namespace {

template <typename W>
bool openOnce(WindowName name) {
  return windowSlot(name).open([] { return std::make_unique<W>(); }) != nullptr;
}

}  // namespace

ui::SingleWindow& windowSlot(WindowName name) {
  static std::array<ui::SingleWindow, kWindowNameCount> slots;
  return slots[static_cast<std::size_t>(name)];
}

bool openLauncherWindow() { return openOnce<LauncherWindow>(WindowName::Launcher); }
bool openThanksWindow() { return openOnce<ThanksWindow>(WindowName::Thanks); }
bool openToolbarWindow() { return openOnce<ToolbarWindow>(WindowName::Toolbar); }
bool openPendingWindow() { return openOnce<PendingWindow>(WindowName::Pending); }
bool openPickBoxWindow() { return openOnce<PickBoxWindow>(WindowName::PickBox); }
bool openFormulaWindow() { return openOnce<FormulaWindow>(WindowName::Formula); }
bool openAmountWindow() { return openOnce<AmountWindow>(WindowName::Amount); }
bool openNotepadWindow() { return openOnce<NotepadWindow>(WindowName::Notepad); }
bool openMarkTransferWindow() { return openOnce<MarkTransferWindow>(WindowName::MarkTransfer); }
bool openAtlasDownloaderWindow() {
  return windowSlot(WindowName::AtlasDownloader).open([] {
    return std::make_unique<AtlasDownloaderWindow>(
        AtlasDownloads{settings::kAtlasSiteBaseUrl, *g_atlasDownloader, g_lastSearchPage,
                       g_downloadUrl, g_downloadTarget, g_downloadThread});
  }) != nullptr;
}

}  // namespace varnock
