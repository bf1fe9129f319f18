#include "app/globals.h"

#include "platform/decor/button_decorator.h"
#include "platform/decor/label_decorator.h"
#include "platform/inet/resumable_downloader.h"
#include "platform/skin/skin_loading.h"

namespace varnock {

std::unique_ptr<MemoryModule> g_skinModule;
ResumableDownloader* g_atlasDownloader = nullptr;
Text g_homePageText;
Text g_updateUrl;
float g_currentVersion = 0.0f;
Text g_supportersText;
Bytes g_skinData;
Text g_skinPassword;
Text g_lastSearchPage;
Text g_downloadUrl;
Text g_downloadTarget;
ui::ThreadHandle g_downloadThread;
LabelDecorator* g_thanksCaptionDecorator = nullptr;
ButtonDecorator* g_updateButtonDecorator = nullptr;
LabelDecorator* g_noticeLabelDecorator = nullptr;

namespace {
template <typename T>
void release(T& buffer) {
  T().swap(buffer);
}
template <typename T>
void destroy(T*& object) {
  delete object;
  object = nullptr;
}
}  // namespace

void constructGlobals() {
  g_skinModule = std::make_unique<MemoryModule>(makeSkinModule());
  // Both labels: button-face background, the system's text colour, left and centred, no inset,
  // a tick every 100 ms. The button: button-face face, accent RGB(58, 144, 210).
  g_thanksCaptionDecorator = new LabelDecorator();
  g_atlasDownloader = new ResumableDownloader();
  g_updateButtonDecorator = new ButtonDecorator();
  g_noticeLabelDecorator = new LabelDecorator();
}

void shutdownGlobals() {
  release(g_homePageText);
  release(g_updateUrl);
  release(g_supportersText);
  release(g_skinData);
  release(g_skinPassword);
  release(g_lastSearchPage);
  release(g_downloadUrl);
  release(g_downloadTarget);
  g_downloadThread = ui::ThreadHandle();
  // Deleting the module leaves the skin library mapped: windows keep calling into it.
  g_skinModule.reset();
  destroy(g_thanksCaptionDecorator);
  // A download still blocked in a read lets go of the object after that read at the latest;
  // one that does not within the wait is left to the process's end, which follows at once.
  if (g_atlasDownloader && g_atlasDownloader->stopAndWait(2000)) delete g_atlasDownloader;
  g_atlasDownloader = nullptr;
  destroy(g_updateButtonDecorator);
  destroy(g_noticeLabelDecorator);
}

}  // namespace varnock
