#include "app/launcher_window.h"

#include <utility>

#include "app/globals.h"
#include "app/window_table.h"
#include "forms/launcher_form.h"
#include "platform/decor/button_decorator.h"
#include "platform/decor/label_decorator.h"
#include "platform/inet/page_fetcher.h"
#include "app/program_skin.h"
#include "platform/ui/desktop.h"
#include "platform/ui/framework.h"
#include "platform/ui/message_box.h"
#include "platform/ui/properties.h"
#include "text/numbers.h"
#include "varnock/settings.h"
#include "web/fetch/extract_between.h"
#include "web/fetch/service_protocol.h"

namespace varnock {

void openUpdateAddress(const Text& address) {
  if (isWebAddress(address)) (void)ui::openAddress(address);
}

LauncherWindow::LauncherWindow() : Window(forms::launcherForm()) {
  // Skinned before it is first shown: its first paint is the skinned one.
  onMade = [this] { applySkin(kProgramSkin, handle(), WindowShadow::Without); };
  onCreated = [this] { created(); };
  onDestroy = [] {
    // Closed other than through "进入" (the toolbar then runs the program), nothing is left to
    // end the program.
    if (!windowSlot(WindowName::Toolbar).live()) ui::endProgram();
  };
  control("按钮_更新").onClicked = [] { openUpdateAddress(g_updateUrl); };
  control("按钮_进入").onClicked = [this] { enter(); };
}

void LauncherWindow::created() {
  // The window goes on the screen first, as it is painted; the shadow comes after it, since it
  // is not what the user reads.
  ui::showDrawingNow();
  addSkinShadow(handle());
  // T1: the online count.
  // Every worker hands its result to this window, which drops it once the launcher is gone.
  ui::startThread([self = ref()] {
    refreshOnlineCount(settings::kServiceBaseUrl, [&self](const Text& text) {
      ui::runOnWindow<LauncherWindow>(
          self, [text](LauncherWindow& w) { w.control("透明标签4").setText(text); });
    });
  });

  // Both requests below make this thread wait, each bounded by the fetcher's connect, send and
  // receive timeouts: the shadow goes on the screen first.
  ui::showDrawingNow();
  if (!internetReachable(settings::kConnectivityProbeUrl)) {
    ui::messageBox("未连接网络或网络不稳定，即将关闭！");
    ui::endProgram();
  }
  g_homePageText = fetchPage(Text(settings::kServiceBaseUrl) + kHomePagePath);
  const HomePageFields fields = homePageFields(g_homePageText);
  g_updateUrl = fields.updateUrl;
  control("编辑框_更新说明").setText(fields.updateNotes);
  g_currentVersion = kCurrentVersion;
  control("透明标签1").setText("当前版本号：" + floatToText(g_currentVersion));
  startWorkers();
}

void LauncherWindow::startWorkers() {
  // T2: the version check. The prompt is owned by the launcher, so it is shown on the launcher's
  // thread.
  ui::startThread([self = ref()] {
    const float latest = toFloat(extractBetween(g_homePageText, "#", "#"));
    if (!(latest > g_currentVersion)) return;
    ui::runOnWindow<LauncherWindow>(self, [latest](LauncherWindow& w) { w.offerUpdate(latest); });
  });
  // T3: the notice line.
  ui::startThread([self = ref()] {
    const Text notice = extractBetween(g_homePageText, "*", "*");
    ui::runOnWindow<LauncherWindow>(
        self, [notice](LauncherWindow& w) { w.control("透明标签3").setText(notice); });
  });
  // T4: the Update button's decoration; the busy indicator turns while notes are published.
  ui::startThread([self = ref()] {
    ui::runOnWindow<LauncherWindow>(self, [](LauncherWindow& w) {
      g_updateButtonDecorator->attach(w.control("按钮_更新").handle(), 0, 0);
      g_updateButtonDecorator->setBusy(w.control("编辑框_更新说明").text().empty() ? 0 : 1);
    });
  });
  // T5: the notice line scrolls, and stops while the pointer rests on it.
  ui::startThread([self = ref()] {
    ui::runOnWindow<LauncherWindow>(self, [](LauncherWindow& w) {
      g_noticeLabelDecorator->attach(w.control("透明标签3").handle(), 0, 0);
      g_noticeLabelDecorator->setInset(5);
      g_noticeLabelDecorator->setPauseOnHover(1);
    });
  });
}

void LauncherWindow::offerUpdate(float latestVersion) {
  const Text title = "新版本：" + floatToText(latestVersion);
  const int answer =
      ui::messageBox("有新的版本！是否更新？",
                     {.title = title, .buttons = ui::MessageButtons::YesNo, .owner = handle()});
  if (answer == ui::kAnswerYes) openUpdateAddress(g_updateUrl);
  if (exists()) control("按钮_更新").setVisible(true);
}

void LauncherWindow::enter() {
  if (entering_) return;
  entering_ = true;
  // The toolbar copies this window's online count while it is created: destroy only after.
  openToolbarWindow();
  destroy();
}

}  // namespace varnock
