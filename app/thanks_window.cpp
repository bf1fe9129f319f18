#include "app/thanks_window.h"

#include <utility>

#include "app/globals.h"
#include "app/supporters_list.h"
#include "app/window_table.h"
#include "forms/thanks_form.h"
#include "platform/decor/label_decorator.h"
#include "platform/inet/temp_file_download.h"
#include "platform/media/mci_music.h"
#include "platform/ui/framework.h"
#include "platform/ui/message_box.h"
#include "varnock/settings.h"
#include "web/fetch/service_protocol.h"

namespace varnock {

struct ThanksWindow::MusicFile {
  std::wstring path;  // empty when the fetch failed
  explicit MusicFile(std::wstring file) : path(std::move(file)) {}
  ~MusicFile() { removeTempFile(path); }
  MusicFile(const MusicFile&) = delete;
  MusicFile& operator=(const MusicFile&) = delete;
};

ThanksWindow::ThanksWindow(Text musicUrl)
    : Window(forms::thanksForm()),
      musicUrl_(musicUrl.empty() ? Text(settings::kServiceBaseUrl) + kMusicPath
                                 : std::move(musicUrl)) {
  onCreated = [this] { created(); };
  onDestroy = [this] {
    musicWanted_ = false;
    closeMusic(kMusicAlias);
  };
  control("超级列表框_鸣谢").onChanged = [this] {
    ui::Control& list = control("超级列表框_鸣谢");
    const int row = list.selectedIndex();
    if (row >= 0) control("编辑框1").setText(list.cell(row, forms::kPostscriptColumn));
  };
  control("图片框1").onMouseDown = [this] { musicOff(); };
  control("图片框2").onMouseDown = [this] { musicOn(); };
}

ThanksWindow::~ThanksWindow() = default;

void ThanksWindow::created() {
  g_thanksCaptionDecorator->attach(control("透明标签1").handle(), 0, 0);
  musicWanted_ = true;
  fetchMusic();
  fillSupportersList(g_supportersText);
}

int ThanksWindow::fillSupportersList(const Text& text) {
  const SupporterRows list = supporterRows(text);
  const ui::MessageOptions error{.icon = ui::MessageIcon::Error};
  if (list.outcome == SupportersOutcome::PatternRejected) {
    ui::messageBox("正则创建失败，请检查正则表达式语句是否有误！", error);
    return 0;
  }
  if (list.outcome == SupportersOutcome::NoRecord) {
    ui::messageBox("匹配失败，请检检查正则语句是否有误，数量：0", error);
    return 0;
  }
  ui::Control& view = control("超级列表框_鸣谢");
  const ui::RowBatch batch(view, static_cast<int>(list.rows.size()));
  for (const auto& row : list.rows) {
    const int index = view.addRow(row[0]);
    for (int column = 1; column < static_cast<int>(row.size()); ++column) {
      view.setCell(index, column, row[static_cast<std::size_t>(column)]);
    }
  }
  return static_cast<int>(list.rows.size());
}

// The media player cannot open a web address everywhere (wine's cannot): the music is fetched
// to a local file first, on a worker, and played from there.
void ThanksWindow::fetchMusic() {
  if (fetching_) return;
  fetching_ = true;
  ui::startThread([url = musicUrl_, self = ref()] {
    auto file = std::make_shared<MusicFile>(downloadToTempFile(url, L".mp3", kMaxMusicBytes));
    // Dropped with the call when the window is gone; the file goes with its last owner.
    ui::runOnWindow<ThanksWindow>(self, [file](ThanksWindow& w) { w.musicArrived(file); });
  });
}

void ThanksWindow::musicArrived(std::shared_ptr<MusicFile> file) {
  fetching_ = false;
  music_ = std::move(file);
  // Switched off meanwhile: stay silent until switched on again.
  if (musicWanted_ && !music_->path.empty()) playMusic(music_->path, kMusicAlias);
}

void ThanksWindow::musicOff() {
  control("图片框1").setVisible(false);
  musicWanted_ = false;
  pauseMusic(kMusicAlias);
  control("图片框2").setVisible(true);
}

void ThanksWindow::musicOn() {
  control("图片框2").setVisible(false);
  musicWanted_ = true;
  // Switching on starts the music again from its beginning.
  if (music_ && !music_->path.empty()) {
    playMusic(music_->path, kMusicAlias);
  } else {
    fetchMusic();
  }
  control("图片框1").setVisible(true);
}

}  // namespace varnock
