#include "app/globals.h"

#include "platform/inet/resumable_downloader.h"
#include "platform/skin/skin_loading.h"

namespace varnock {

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

namespace {
template <typename T>
void release(T& buffer) {
  T().swap(buffer);
}
}  // namespace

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
  delete g_skinModule;
  g_skinModule = nullptr;
  // A download still blocked in a read lets go of the object after that read at the latest;
  // one that does not within the wait is left to the process's end, which follows at once.
  if (g_atlasDownloader && g_atlasDownloader->stopAndWait(2000)) delete g_atlasDownloader;
  g_atlasDownloader = nullptr;
}

}  // namespace varnock
