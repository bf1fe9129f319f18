// The atlas downloader: searches the atlas site, lists the results and downloads the chosen
// atlas into the program's TJ folder on a worker thread, resuming a partial file.
#pragma once

#include <memory>

#include "platform/ui/framework.h"
#include "platform/ui/window.h"
#include "text/text.h"

namespace varnock {

class ResumableDownloader;
struct AtlasDownloadJob;

// What the program hands the window: the site it searches, its downloader (which outlives every
// window) and the program-wide records of the last search and download.
struct AtlasDownloads {
  Text siteBaseUrl;
  ResumableDownloader& downloader;
  Text& lastSearchPage;
  Text& url;
  Text& target;
  ui::ThreadHandle& thread;
};

class AtlasDownloaderWindow : public ui::Window {
 public:
  explicit AtlasDownloaderWindow(const AtlasDownloads& downloads);
  ~AtlasDownloaderWindow() override;

  // What the worker hands to the window.
  struct Progress {
    bool lengthAnnounced = false;
    int percent = 0;
    std::int64_t bytes = 0;
    Text status;  // bytes, speed and time left for the outcome label; empty: the label stays
  };
  void showProgress(const Progress& progress);
  // The bar at 0 and no figure beside it: a download starts, or one failed.
  void resetProgress();
  // The worker has ended; `outcome` follows the atlas name ("... 下载完成", "... 已停止").
  void showOutcome(bool done, const Text& outcome);

 private:
  void onSearchBoxFocus();
  void onSearchClicked();
  int fillResults(const Text& page);
  void onResultDoubleClicked();
  bool queryClose();  // the window's onCloseQuery

  AtlasDownloads downloads_;
  std::shared_ptr<AtlasDownloadJob> job_;  // the running download, null when none
  bool resolving_ = false;
};

}  // namespace varnock
