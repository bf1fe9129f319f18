#include "tools/atlas/atlas_downloader_window.h"

#include <atomic>
#include <optional>

#include "forms/atlas_downloader_form.h"
#include "platform/base/system_info.h"
#include "platform/inet/page_fetcher.h"
#include "platform/inet/resumable_downloader.h"
#include "platform/ui/framework.h"
#include "platform/ui/message_box.h"
#include "platform/winhttp/web_request.h"
#include "text/codepage.h"
#include "text/files.h"
#include "web/atlas/atlas_pages.h"
#include "web/download/download_progress.h"

namespace varnock {

// Shared by the window and its download worker. The worker never touches the window itself: it
// hands what it has to show to the window's thread through `window`.
struct AtlasDownloadJob {
  ui::WindowRef window;
  ResumableDownloader* downloader = nullptr;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> ended{false};
  Text url;
  Text target;
  Text name;  // the atlas name, shown before the outcome
};

namespace {

const char kPlaceholder[] = "请输入图集号。。。";
constexpr unsigned long long kProgressIntervalMs = 50;
constexpr unsigned long long kStatusIntervalMs = 250;

Text utf8ToAnsi(const Text& utf8) { return utf8ToGbk(utf8); }

// Runs `call` on the user-interface thread if the job's window still exists by then.
template <typename Call>
void postToWindow(const std::shared_ptr<AtlasDownloadJob>& job, Call call) {
  ui::runOnWindow<AtlasDownloaderWindow>(job->window, call);
}

// What the window says after the atlas name once the download has ended. A failure that kept
// bytes says that the next download of the atlas resumes them.
Text failureText(const ResumableDownloader& downloader) {
  const Text resumable = downloader.downloadedBytes() > 0 ? "，再次下载可续传" : "";
  switch (downloader.lastEnd()) {
    case DownloadEnd::Done:
      return "下载完成";
    case DownloadEnd::Stopped:
      return "已停止";
    case DownloadEnd::NoSession:
      return "下载失败：无法打开网络";
    case DownloadEnd::CannotConnect:
      return "下载失败：无法连接服务器";
    case DownloadEnd::TimedOut:
      return "下载失败：服务器响应超时" + resumable;
    case DownloadEnd::Dropped:
      return "下载失败：连接中断" + resumable;
    case DownloadEnd::Refused:
      return "下载失败：服务器拒绝（" + std::to_string(downloader.lastStatus()) + "）";
    case DownloadEnd::NotHttp:
      return "下载失败：服务器应答无效";
    case DownloadEnd::WriteFailed:
      return "下载失败：无法写入文件";
    case DownloadEnd::NotPrepared:
    case DownloadEnd::None:
      break;
  }
  return "下载失败";
}

void downloadWorker(std::shared_ptr<AtlasDownloadJob> job) {
  postToWindow(job, [](AtlasDownloaderWindow& w) { w.resetProgress(); });
  ResumableDownloader& downloader = *job->downloader;
  auto end = [&job](bool done, const Text& outcome) {
    job->ended = true;
    const Text shown = job->name + "  " + outcome;
    postToWindow(job, [done, shown](AtlasDownloaderWindow& w) { w.showOutcome(done, shown); });
  };
  if (job->url.empty() || job->target.empty()) {
    return end(false, "下载失败：没有可用的下载地址");
  }
  // The bytes gather under the partial name, which the atlas page does not list as an atlas.
  const Text partial = atlas::partialTarget(job->target);
  if (!downloader.prepare(job->url, partial)) {
    return end(false, "下载失败：无法打开文件");
  }

  int lastPercent = -1;
  unsigned long long lastShown = 0;
  unsigned long long lastStatus = 0;
  download::SpeedMeter meter;
  auto onDownloadProgress = [&] {
    if (job->cancelled) {
      downloader.stop();
      return;
    }
    // The window is told only when the percentage moves, and at most every 50 ms otherwise; the
    // line of bytes, speed and time left is made at most every 250 ms.
    const unsigned long long now = systemUptimeMs();
    AtlasDownloaderWindow::Progress progress{downloader.lengthAnnounced(),
                                             static_cast<int>(downloader.percent()),
                                             downloader.downloadedBytes()};
    if (now - lastStatus >= kStatusIntervalMs) {
      lastStatus = now;
      meter.add(now, progress.bytes);
      const auto total = progress.lengthAnnounced
                             ? std::optional<std::int64_t>(downloader.totalBytes())
                             : std::nullopt;
      // The figures come first, so that a long name wraps instead of them.
      progress.status =
          download::progressText(progress.bytes, total, meter.bytesPerSecond()) + "  " + job->name;
    }
    const bool moved = progress.lengthAnnounced && progress.percent != lastPercent;
    if (!moved && progress.status.empty() && now - lastShown < kProgressIntervalMs) return;
    lastPercent = progress.percent;
    lastShown = now;
    postToWindow(job, [progress](AtlasDownloaderWindow& w) { w.showProgress(progress); });
  };
  if (job->cancelled) {
    downloader.stop();
    return end(false, "已停止");
  }
  const bool done = downloader.download(onDownloadProgress, [] {});
  if (done && !renameFile(partial, job->target)) {
    return end(false, "下载失败：无法写入文件");
  }
  end(done, failureText(downloader));
}

}  // namespace

AtlasDownloaderWindow::AtlasDownloaderWindow(const AtlasDownloads& downloads)
    : Window(forms::atlasDownloaderForm()), downloads_(downloads) {
  onCreated = [this] { control("超级列表框_搜索").focus(); };
  onCloseQuery = [this] { return queryClose(); };
  control("编辑框_搜索").onFocus = [this] { onSearchBoxFocus(); };
  control("按钮_搜索").onClicked = [this] { onSearchClicked(); };
  control("超级列表框_搜索").onDoubleClick = [this] { onResultDoubleClicked(); };
}

AtlasDownloaderWindow::~AtlasDownloaderWindow() = default;

void AtlasDownloaderWindow::onSearchBoxFocus() {
  ui::Control& box = control("编辑框_搜索");
  if (box.text() == kPlaceholder) box.setText("");
}

void AtlasDownloaderWindow::onSearchClicked() {
  if (control("编辑框_搜索").text().empty()) {
    ui::messageBox("搜索不能为空!");
    return;
  }
  const Text url = atlas::searchUrl(downloads_.siteBaseUrl, control("编辑框_搜索").text());
  downloads_.lastSearchPage = webRequest({.url = url});
  // The request let the window's events run: the user may have closed it meanwhile.
  if (!exists()) return;
  const Text searchText = control("编辑框_搜索").text();
  if (searchText.empty()) {
    ui::messageBox("搜索内容不能为空！");
    return;
  }
  if (atlas::saysNoResult(downloads_.lastSearchPage)) {
    ui::messageBox(atlas::noResultMessage(searchText));
    return;
  }
  control("超级列表框_搜索").clearItems();
  fillResults(downloads_.lastSearchPage);
}

int AtlasDownloaderWindow::fillResults(const Text& page) {
  const auto rows = atlas::resultRows(page);
  if (!rows) {
    ui::messageBox("正则创建失败，请检查正则表达式语句是否有误！",
                   {.icon = ui::MessageIcon::Error});
    return 0;
  }
  if (rows->empty()) {
    ui::messageBox("搜索失败，请多加几个关键词。最少三个字符。", {.icon = ui::MessageIcon::Error});
    return 0;
  }
  ui::Control& list = control("超级列表框_搜索");
  const ui::RowBatch batch(list, static_cast<int>(rows->size()));
  for (const atlas::ResultRow& row : *rows) {
    const int index = list.addRow(row.number);
    list.setCell(index, forms::kAtlasName, row.name);
    list.setCell(index, forms::kAtlasSize, row.size);
    list.setCell(index, forms::kAtlasDate, row.date);
    list.setCell(index, forms::kAtlasLink, row.link);
  }
  return static_cast<int>(rows->size());
}

void AtlasDownloaderWindow::onResultDoubleClicked() {
  // A request below processes window events: a second double-click meanwhile, or one while a
  // download runs, starts nothing.
  if (resolving_ || (job_ && !job_->ended)) return;
  resolving_ = true;
  ui::Control& list = control("超级列表框_搜索");
  const int row = list.selectedIndex();
  const Text detailUrl = row >= 0 ? list.cell(row, forms::kAtlasLink) : Text();
  const Text name = row >= 0 ? list.cell(row, forms::kAtlasName) : Text();
  const Text detailPage = webRequest({.url = detailUrl});
  resolving_ = false;
  if (!exists()) return;
  const Text intermediate = utf8ToAnsi(fetchPage(atlas::intermediatePageUrl(detailPage)));
  const Text link = atlas::downloadLink(intermediate);
  control("编辑框2").setText(link);
  control("透明标签2").setText(name);

  downloads_.url = link;
  downloads_.target = atlas::atlasTarget(programFolder(), link);
  job_ = std::make_shared<AtlasDownloadJob>();
  job_->window = ref();
  job_->downloader = &downloads_.downloader;
  job_->url = downloads_.url;
  job_->target = downloads_.target;
  job_->name = name;
  downloads_.thread = ui::startThread([job = job_] { downloadWorker(job); });

  list.setEnabled(false);
  control("选择夹1").setCurrentPage(1);
}

void AtlasDownloaderWindow::showProgress(const Progress& progress) {
  ui::Control& bar = control("进度条_下载进度");
  ui::Control& label = control("透明标签_进度");
  if (progress.lengthAnnounced) {
    bar.setProgress(progress.percent);
    // Read back from the bar, which keeps it within 0 to 100.
    label.setText(atlas::percentText(bar.progress()));
  } else {
    label.setText(atlas::receivedText(progress.bytes));
  }
  control("编辑框4").setText(label.text());
  if (!progress.status.empty()) control("透明标签2").setText(progress.status);
  if (control("编辑框4").text() == "100%") control("超级列表框_搜索").setEnabled(true);
}

void AtlasDownloaderWindow::resetProgress() {
  control("进度条_下载进度").setProgress(0);
  control("透明标签_进度").setText("");
  control("编辑框4").setText("");
}

void AtlasDownloaderWindow::showOutcome(bool done, const Text& outcome) {
  // Only a complete download leaves a figure beside the bar: a failed one is no part of 100%.
  if (done) {
    showProgress({true, 100, 0});
  } else {
    resetProgress();
  }
  control("透明标签2").setText(outcome);
  control("超级列表框_搜索").setEnabled(true);
}

bool AtlasDownloaderWindow::queryClose() {
  const int answer =
      ui::messageBox("是否关闭？", {.title = "提示：", .buttons = ui::MessageButtons::OkCancel});
  if (answer != ui::kAnswerOk) return false;
  if (job_ && !job_->ended) {
    job_->cancelled = true;
    downloads_.downloader.stop();
  }
  return true;
}

}  // namespace varnock
