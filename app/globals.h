// Program-wide state that lives for the whole run. All zero or empty at start; texts are GBK.
#pragma once

#include <memory>

#include "appearance/module/memory_module.h"
#include "platform/ui/framework.h"
#include "text/text.h"

namespace varnock {

class LabelDecorator;
class ButtonDecorator;
class ResumableDownloader;

// The global objects, in the order they are made: made by constructGlobals, used on the
// user-interface thread only (the downloader also by the atlas download worker).
extern std::unique_ptr<MemoryModule> g_skinModule;  // the mapped skin library; stays mapped
extern LabelDecorator* g_thanksCaptionDecorator;    // caption of the ThanksWindow
extern ResumableDownloader* g_atlasDownloader;      // the AtlasDownloaderWindow's downloads
extern ButtonDecorator* g_updateButtonDecorator;    // the launcher's "更新" button
extern LabelDecorator* g_noticeLabelDecorator;      // the launcher's notice line

extern Text g_homePageText;     // the service's home page, written once by the launcher
extern Text g_updateUrl;        // update address from the home page
extern float g_currentVersion;  // set by the launcher
extern Text g_supportersText;   // supporters list, read once by the toolbar
extern Bytes g_skinData;        // the program's copy of the skin file chosen last
extern Text g_skinPassword;     // never assigned: the skin library gets no password

extern Text g_lastSearchPage;  // atlas downloader
extern Text g_downloadUrl;
extern Text g_downloadTarget;
extern ui::ThreadHandle g_downloadThread;

// Makes the global objects, in this order: g_skinModule, g_thanksCaptionDecorator,
// g_atlasDownloader, g_updateButtonDecorator, g_noticeLabelDecorator.
void constructGlobals();

// The exit routine registered at start: releases every global text and buffer and destroys
// the global objects in the order they were made (not the reverse).
void shutdownGlobals();

}  // namespace varnock
