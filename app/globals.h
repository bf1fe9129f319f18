// Program-wide state that lives for the whole run. All zero or empty at start; texts are GBK.
#pragma once

#include "platform/ui/framework.h"
#include "text/text.h"

namespace varnock {

class ResumableDownloader;
// The global objects made at start (the skin module is declared in platform/skin).
extern ResumableDownloader* g_atlasDownloader;

extern Text g_homePageText;     // the service's home page, written once by the launcher
extern Text g_updateUrl;        // update address from the home page
extern float g_currentVersion;  // set by the launcher
extern Text g_supportersText;   // supporters list, read once by the toolbar
extern Bytes g_skinData;        // the program's copy of the skin file chosen last
extern Text g_skinPassword;     // never assigned: the skin library gets no password
extern Text g_lastSearchPage;   // atlas downloader
extern Text g_downloadUrl;
extern Text g_downloadTarget;
extern ui::ThreadHandle g_downloadThread;

// The exit routine registered at start: releases every global text and buffer and destroys
// the global objects in the order they were made.
void shutdownGlobals();

}  // namespace varnock
