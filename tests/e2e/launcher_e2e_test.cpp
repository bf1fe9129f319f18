// The launcher of the real Varnock.exe against the program's service, with the sample content
// and with altered home pages: the update prompt, the Update button and its busy indicator, the
// scrolling notice, "进入", the refused update links, and a program without a connection. The
// acknowledgements window is opened from the toolbar the launcher leads to.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "appearance/skin/contrast.h"
#include "forms/launcher_form.h"
#include "forms/thanks_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "tests/e2e/harness.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

constexpr COLORREF kAccent = RGB(58, 144, 210);

// A home page with the four fields; an empty field is left out.
std::string homePage(const std::string& version, const std::string& url, const std::string& notes,
                     const std::string& notice) {
  std::string page = "<html><body>\r\n";
  if (!version.empty()) page += "<p>最新版本：#" + version + "#</p>\r\n";
  if (!url.empty()) page += "<p>更新地址：！" + url + "！</p>\r\n";
  if (!notes.empty()) page += "<p>更新说明：￥" + notes + "￥</p>\r\n";
  if (!notice.empty()) page += "<p>公告：*" + notice + "*</p>\r\n";
  return page + "</body></html>\r\n";
}

const std::string kUpdateUrl = "http://127.0.0.1:9/setup.exe";

// Points wine's browser at the logging script.
void logTheBrowser() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::wstring script = toWide(BROWSER_SCRIPT);
  RegSetValueExW(key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(script.c_str()),
                 static_cast<DWORD>((script.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

std::string browserLog() { return readFileBytes(windowsPath(BROWSER_LOG)); }

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    work_ = std::string(E2E_WORK_DIR) + "/launcher/" + name;
    std::error_code ignored;
    fs::remove_all(windowsPath(work_), ignored);
    folder_ = makeProgramFolder(windowsPath(work_) + L"\\program", windowsPath(VARNOCK_EXE),
                                windowsPath(RELEASE_ASSETS));
    const fs::path content = fs::path(windowsPath(work_)) / L"content";
    const fs::path sample = windowsPath(SAMPLE_CONTENT);
    for (const auto& entry : fs::recursive_directory_iterator(sample)) {
      const fs::path target = content / fs::relative(entry.path(), sample);
      if (entry.is_directory()) continue;
      fs::create_directories(target.parent_path());
      fs::copy_file(entry.path(), target);
    }
    fs::remove(windowsPath(BROWSER_LOG), ignored);
    logTheBrowser();
    moveMouse(5, 1000);
  }

  void setHomePage(const std::string& page) {
    writeFileBytes(windowsPath(work_ + "/content/index.html"), page);
  }

  // Starts the service on the test's content and the program; waits for the launcher.
  void start(bool withService = true) {
    if (withService) {
      service_ = std::make_unique<ServiceProcess>(SERVICE_PROGRAM, SERVICE_PORT, work_ + "/content",
                                                  work_ + "/service.log");
      ASSERT_TRUE(service_->serving());
    }
    program_ = std::make_unique<RunningProgram>(folder_.exe());
    ASSERT_TRUE(program_->started());
    if (withService) {
      launcher_ = program_->waitForWindow("LauncherWindow");
      ASSERT_NE(launcher_, nullptr);
      // The window exists while its creation still runs; the version label is written last.
      ASSERT_TRUE(waitUntil([&] { return text(control("透明标签1")) == "当前版本号：1.1"; }, 20000))
          << "the launcher did not finish its creation" << noConnectionNote(*program_);
    }
  }

  HWND control(const char* name) const {
    return findControl(launcher_, forms::launcherForm(), name);
  }

  // The workers have written the online count (the last of them to reach the service).
  bool waitForOnlineCount() {
    return waitUntil([&] { return text(control("透明标签4")).rfind("当", 0) == 0; }, 15000);
  }

  // Positions of the pure accent colour in the Update button as it shows on the screen.
  std::vector<std::size_t> accentPixels() {
    const std::vector<COLORREF> pixels = capturePixels(control("按钮_更新"));
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i] == kAccent) at.push_back(i);
    }
    return at;
  }

  HWND answerPrompt(const wchar_t* title, int button) {
    HWND prompt = waitForMessageBox(program_->id(), title, 15000);
    if (prompt) {
      EXPECT_EQ(messageBoxText(prompt), "有新的版本！是否更新？");
      EXPECT_EQ(GetWindow(prompt, GW_OWNER), launcher_) << "owned by the launcher";
      EXPECT_TRUE(waitUntilShownInPlace(prompt));
      EXPECT_EQ(clickControl(GetDlgItem(prompt, button)), "");
    }
    return prompt;
  }

  std::string work_;
  ProgramFolder folder_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<RunningProgram> program_;
  HWND launcher_ = nullptr;
};

TEST_F(LauncherTest, SampleContentShowsVersionNotesNoticeAndCountWithoutPrompt) {
  ASSERT_NO_FATAL_FAILURE(start());
  const RECT r = screenRect(launcher_);
  EXPECT_EQ(r.right - r.left, 229);
  EXPECT_EQ(r.bottom - r.top, 385);
  EXPECT_FALSE(GetWindowLongPtrW(launcher_, GWL_STYLE) & WS_CAPTION);
  EXPECT_FALSE(GetWindowLongPtrW(launcher_, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(text(control("透明标签1")), "当前版本号：1.1");
  const std::string sample =
      readFileBytes(windowsPath(std::string(SAMPLE_CONTENT) + "/index.html"));
  const auto between = [&](const std::string& mark) {
    const std::size_t open = sample.find(mark);
    const std::size_t close = sample.find(mark, open + mark.size());
    return sample.substr(open + mark.size(), close - open - mark.size());
  };
  EXPECT_EQ(text(control("编辑框_更新说明")), between("￥"));
  EXPECT_TRUE(waitUntil([&] { return text(control("透明标签3")) == between("*"); }));
  ASSERT_TRUE(waitForOnlineCount());
  EXPECT_EQ(text(control("透明标签4")), "当前有1人在线");
  EXPECT_EQ(waitForMessageBox(program_->id(), L"新版本：1.1", 1500), nullptr)
      << "1.1 is this version";
  EXPECT_FALSE(IsWindowVisible(control("按钮_更新")));
}

// The name and the version stand on the deep blue band at the launcher's top: the skin gives
// them a colour that reads on it (its own text colour is dark).
TEST_F(LauncherTest, NameAndVersionReadOnTheBandBehindThem) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForOnlineCount());
  ASSERT_TRUE(waitUntilShownInPlace(launcher_));
  for (const char* name : {"透明标签2", "透明标签1"}) {
    SCOPED_TRACE(name);
    std::vector<COLORREF> pixels;
    COLORREF background = 0;
    COLORREF ink = 0;
    // Of the label's pixels, the most frequent is the band's, the one farthest from it the text's.
    const auto distance = [](COLORREF a, COLORREF b) {
      return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
             std::abs(GetBValue(a) - GetBValue(b));
    };
    ASSERT_TRUE(waitUntil([&] {
      pixels = capturePixels(control(name));
      std::map<COLORREF, int> counts;
      for (COLORREF c : pixels) ++counts[c];
      int most = 0;
      for (const auto& [c, n] : counts) {
        if (n > most) {
          most = n;
          background = c;
        }
      }
      ink = background;
      for (COLORREF c : pixels) {
        if (distance(c, background) > distance(ink, background)) ink = c;
      }
      return distance(ink, background) > 60;  // the text is drawn
    }));
    EXPECT_GE(skinformat::contrastOf(ink, background), skinformat::kLegibleContrast)
        << std::hex << ink << " on " << background;
  }
}

TEST_F(LauncherTest, NoticeMovesAndStandsStillUnderThePointer) {
  setHomePage(homePage("1.1", kUpdateUrl, "", "欢迎使用 Varnock 造价工具箱"));
  ASSERT_NO_FATAL_FAILURE(start());
  HWND notice = control("透明标签3");
  ASSERT_TRUE(waitUntil([&] { return text(notice) == "欢迎使用 Varnock 造价工具箱"; }));
  std::vector<COLORREF> before = capturePixels(notice);
  EXPECT_TRUE(waitUntil([&] { return capturePixels(notice) != before; })) << "the text moves";

  const RECT r = screenRect(notice);
  moveMouse(r.left + 100, r.top + 12);
  moveMouse(r.left + 101, r.top + 12);
  // Resting 50 ms stops it (the program times that rest itself): two captures a few of its
  // steps apart are then the same. Standing still is seen only over that time.
  bool stood = waitUntil(
      [&] {
        before = capturePixels(notice);
        Sleep(350);
        return capturePixels(notice) == before;
      },
      8000);
  EXPECT_TRUE(stood) << "the text stands still while the pointer rests on it";
  moveMouse(5, 1000);
  EXPECT_TRUE(waitUntil([&] { return capturePixels(notice) != before; })) << "and goes on after";
}

TEST_F(LauncherTest, NewerVersionAnsweredNoShowsUpdateWithTurningIndicator) {
  setHomePage(homePage("1.2", kUpdateUrl, "修正了计算器", "公告"));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NE(answerPrompt(L"新版本：1.2", IDNO), nullptr);
  HWND update = control("按钮_更新");
  ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(update) != 0; }));
  std::vector<std::size_t> first;
  ASSERT_TRUE(waitUntil([&] { return !(first = accentPixels()).empty(); }));
  // The strongest square moves on every 180 ms.
  EXPECT_TRUE(waitUntil([&] {
    const std::vector<std::size_t> now = accentPixels();
    return !now.empty() && now != first;
  }));
  EXPECT_EQ(browserLog(), "") << "No opens nothing";
}

TEST_F(LauncherTest, NewerVersionAnsweredYesOpensTheAddressAndUpdateOpensItAgain) {
  setHomePage(homePage("1.2", kUpdateUrl, "修正了计算器", "公告"));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NE(answerPrompt(L"新版本：1.2", IDYES), nullptr);
  EXPECT_TRUE(waitUntil([&] { return browserLog().find(kUpdateUrl) != std::string::npos; }, 10000))
      << browserLog();
  HWND update = control("按钮_更新");
  ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(update) != 0; }));
  fs::remove(windowsPath(BROWSER_LOG));
  ASSERT_TRUE(waitUntilShownInPlace(launcher_));
  ASSERT_EQ(clickControl(update), "");
  EXPECT_TRUE(waitUntil([&] { return browserLog().find(kUpdateUrl) != std::string::npos; }, 10000));
}

TEST_F(LauncherTest, SameOrUnreadableVersionOffersNothing) {
  for (const char* version : {"1.1", "abc"}) {
    SCOPED_TRACE(version);
    setHomePage(homePage(version, kUpdateUrl, "说明", "公告"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitForOnlineCount());
    // The prompt would be titled with the number read: 1.1, or 0 for letters.
    EXPECT_FALSE(waitUntil(
        [&] {
          return findMessageBox(program_->id(), L"新版本：1.1") ||
                 findMessageBox(program_->id(), L"新版本：0");
        },
        1500));
    EXPECT_FALSE(IsWindowVisible(control("按钮_更新")));
    program_.reset();
    service_.reset();
  }
}

TEST_F(LauncherTest, WithoutNotesTheUpdateButtonShowsNoIndicator) {
  setHomePage(homePage("2", kUpdateUrl, "", "公告"));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NE(answerPrompt(L"新版本：2", IDNO), nullptr);
  HWND update = control("按钮_更新");
  ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(update) != 0; }));
  ASSERT_TRUE(waitUntil([&] { return text(update) == "更新"; }));
  // An indicator that is off is seen only over time: longer than one of its steps (180 ms).
  Sleep(200);
  EXPECT_TRUE(accentPixels().empty());
  EXPECT_TRUE(accentPixels().empty());
}

TEST_F(LauncherTest, AnUpdateLinkThatIsNoWebAddressIsNeverOpened) {
  setHomePage(homePage("1.2", "file:///C:/windows/notepad.exe", "说明", "公告"));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NE(answerPrompt(L"新版本：1.2", IDYES), nullptr);
  HWND update = control("按钮_更新");
  ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(update) != 0; }));
  ASSERT_TRUE(waitUntilShownInPlace(launcher_));
  ASSERT_EQ(clickControl(update), "");
  EXPECT_FALSE(waitUntil([] { return !browserLog().empty(); }, 2000)) << browserLog();
  EXPECT_EQ(FindWindowW(L"Notepad", nullptr), nullptr);
}

TEST_F(LauncherTest, EnterOpensTheToolbarWithTheLaunchersCountAndClosesTheLauncher) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitForOnlineCount());
  const std::string count = text(control("透明标签4"));
  ASSERT_TRUE(waitUntilShownInPlace(launcher_));
  ASSERT_EQ(clickControl(control("按钮_进入")), "");
  HWND toolbar = program_->waitForWindow("ToolbarWindow");
  ASSERT_NE(toolbar, nullptr);
  // Copied at the end of the toolbar's creation, which a click does not wait for.
  EXPECT_TRUE(waitUntil(
      [&] { return text(findControl(toolbar, forms::toolbarForm(), "透明标签4")) == count; }));
  EXPECT_TRUE(waitUntil([&] { return program_->countWindows("LauncherWindow") == 0; }));
  EXPECT_EQ(program_->waitForExit(0), STILL_ACTIVE);
}

// The keyboard alone: the launcher is the active window, and Enter presses its "进入".
TEST_F(LauncherTest, TheEnterKeyPressesEnter) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == launcher_; }));
  pressKey(VK_RETURN);
  EXPECT_NE(program_->waitForWindow("ToolbarWindow"), nullptr);
  EXPECT_TRUE(waitUntil([&] { return program_->countWindows("LauncherWindow") == 0; }));
}

TEST_F(LauncherTest, ThanksWindowOpensOnceFromTheToolbar) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitUntilShownInPlace(launcher_));
  ASSERT_EQ(clickControl(control("按钮_进入")), "");
  HWND toolbar = program_->waitForWindow("ToolbarWindow");
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(waitUntilPlaced(toolbar));
  HWND thanksButton = findControl(toolbar, forms::toolbarForm(), "按钮1");
  ASSERT_EQ(clickControl(findControl(toolbar, forms::toolbarForm(), "按钮5")), "");
  ASSERT_EQ(clickControl(thanksButton), "");
  HWND thanks = program_->waitForWindow("ThanksWindow");
  ASSERT_NE(thanks, nullptr);
  EXPECT_TRUE(waitUntil([&] { return text(thanks) == "鸣谢"; }));
  HWND list = findControl(thanks, forms::thanksForm(), "超级列表框_鸣谢");
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(waitUntil([&] { return service_->requestsFor("/test/1.MP3") == 1; }));
  ASSERT_EQ(clickControl(thanksButton), "");
  EXPECT_EQ(program_->countWindows("ThanksWindow"), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3) << "no second fill";
  EXPECT_EQ(service_->requestsFor("/test/mx.txt"), 1);
  EXPECT_FALSE(waitUntil([&] { return service_->requestsFor("/test/1.MP3") > 1; }, 1000))
      << "no second player";
}

TEST_F(LauncherTest, WithoutConnectionItSaysSoAndEndsWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  HWND box = waitForMessageBox(program_->id(), L"信息：", 30000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "未连接网络或网络不稳定，即将关闭！");
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  pressMessageBoxButton(box, IDOK);
  EXPECT_EQ(program_->waitForExit(10000), 0u);
  EXPECT_EQ(program_->countWindows("ToolbarWindow"), 0);
}

// WinInet is loaded only when the connection test first calls it. A system where it cannot be
// loaded reads as one without a connection: the same notice and end, never a crash. Wine is told
// not to load it for a copy of the program under a name of its own, which no other test starts.
TEST_F(LauncherTest, WithoutWinInetItSaysSoAsWithoutConnection) {
  const std::wstring name = L"VarnockWithoutWinInet.exe";
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + name + L"\\DllOverrides";
  ASSERT_EQ(
      RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"wininet", REG_SZ, L"", sizeof(wchar_t)),
      ERROR_SUCCESS);
  const std::wstring exe = folder_.root + L"\\" + name;
  ASSERT_TRUE(CopyFileW(folder_.exe().c_str(), exe.c_str(), FALSE));
  service_ = std::make_unique<ServiceProcess>(SERVICE_PROGRAM, SERVICE_PORT, work_ + "/content",
                                              work_ + "/service.log");
  ASSERT_TRUE(service_->serving());
  program_ = std::make_unique<RunningProgram>(exe);
  ASSERT_TRUE(program_->started());
  HWND box = waitForMessageBox(program_->id(), L"信息：", 30000);
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Wine\\AppDefaults\\" + name).c_str());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "未连接网络或网络不稳定，即将关闭！");
  EXPECT_TRUE(clickMessageBoxButton(box, IDOK));
  EXPECT_EQ(program_->waitForExit(10000), 0u);
  EXPECT_EQ(service_->requestsFor("/"), 0) << "no request made without WinInet";
}

// A server that takes connections and reads requests but never answers.
class SilentServer {
 public:
  explicit SilentServer(int port) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listener_, 8) == 0;
    thread_ = std::thread([this] {
      for (;;) {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        clients_.push_back(client);
        char buffer[4096];
        // One request per connection: the request line is in its first bytes.
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got > 0 && std::string(buffer, static_cast<std::size_t>(got)).rfind("GET / ", 0) == 0) {
          ++homeRequests_;
        }
      }
    });
  }
  ~SilentServer() {
    closesocket(listener_);
    thread_.join();
    for (SOCKET client : clients_) closesocket(client);
    WSACleanup();
  }
  bool listening() const { return listening_; }
  // Requests for "/": the connection test's, and the home page's if one were made.
  int homeRequests() const { return homeRequests_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  bool listening_ = false;
  std::atomic<int> homeRequests_{0};
  std::vector<SOCKET> clients_;
  std::thread thread_;
};

TEST_F(LauncherTest, ASilentServerCostsSecondsAndNoHomePageRequestFollows) {
  SilentServer server(SERVICE_PORT);
  ASSERT_TRUE(server.listening());
  const DWORD started = GetTickCount();
  ASSERT_NO_FATAL_FAILURE(start(false));
  HWND box = waitForMessageBox(program_->id(), L"信息：", 90000);
  ASSERT_NE(box, nullptr);
  EXPECT_LT(GetTickCount() - started, 60000u);
  EXPECT_EQ(messageBoxText(box), "未连接网络或网络不稳定，即将关闭！");
  EXPECT_EQ(server.homeRequests(), 1) << "the connection test only; no home-page request";
  pressMessageBoxButton(box, IDOK);
  EXPECT_EQ(program_->waitForExit(10000), 0u);
}

// While the launcher waits for a server that never answers, it is on the screen as it is meant
// to look: skinned from its first paint, its shadow around it.
TEST_F(LauncherTest, WhileItWaitsForASilentServerItShowsSkinnedWithItsShadow) {
  SilentServer server(SERVICE_PORT);
  ASSERT_TRUE(server.listening());
  ASSERT_NO_FATAL_FAILURE(start(false));
  launcher_ = program_->waitForWindow("LauncherWindow");
  ASSERT_NE(launcher_, nullptr);
  // Only the screen is asked: the launcher's thread waits for the server and answers no message.
  HDC screen = GetDC(nullptr);
  // The skin's face of 进入 is blue where the system's own is grey; the shadow's innermost ring
  // is not the desktop a little farther out.
  const auto skinnedFace = [&] {
    const RECT enter = screenRect(control("按钮_进入"));
    const COLORREF face = GetPixel(screen, enter.left + 6, (enter.top + enter.bottom) / 2);
    return GetBValue(face) > GetRValue(face) + 40;
  };
  const auto shadowDrawn = [&] {
    const RECT outline = screenRect(launcher_);
    const int middle = (outline.top + outline.bottom) / 2;
    return GetPixel(screen, outline.left - 1, middle) !=
           GetPixel(screen, outline.left - 40, middle);
  };
  EXPECT_TRUE(waitUntil(skinnedFace, 5000));
  EXPECT_TRUE(waitUntil(shadowDrawn, 5000));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(waitForMessageBox(program_->id(), L"信息：", 0), nullptr) << "still waiting";
}

}  // namespace
}  // namespace varnock::e2e
