#include "app/globals.h"

namespace varnock {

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
}

}  // namespace varnock
