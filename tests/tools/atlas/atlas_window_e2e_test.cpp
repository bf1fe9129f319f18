// The atlas downloader of the real Varnock.exe against the demo atlas site (started by CTest at
// the site address built into the program, its downloads paced so that one can be closed
// midway): search, results, downloads into the program's TJ folder, close and resume.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "forms/atlas_downloader_form.h"
#include "forms/toolbar_form.h"
#include "platform/base/wide.h"
#include "platform/inet/page_fetcher.h"
#include "text/codepage.h"
#include "tests/e2e/harness.h"
#include "varnock/settings.h"

namespace varnock::e2e {
namespace {

namespace fs = std::filesystem;

std::int64_t sizeOf(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

std::string source(const char* dataFile) {
  return readFileBytes(fs::path(windowsPath(ATLAS_SITE_DATA)) / dataFile);
}

// A block of memory inside the program, for list-view messages that carry pointers.
class RemoteBlock {
 public:
  RemoteBlock(DWORD processId, std::size_t size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                             processId)),
        at_(process_ ? VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE)
                     : nullptr) {}
  ~RemoteBlock() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  char* at() const { return static_cast<char*>(at_); }
  void write(std::size_t offset, const void* bytes, std::size_t size) const {
    WriteProcessMemory(process_, at() + offset, bytes, size, nullptr);
  }
  void read(std::size_t offset, void* bytes, std::size_t size) const {
    ReadProcessMemory(process_, at() + offset, bytes, size, nullptr);
  }

 private:
  HANDLE process_;
  void* at_;
};

class AtlasWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = makeProgramFolder(windowsPath(E2E_WORK_DIR) + L"\\" + toWide(name),
                                windowsPath(VARNOCK_EXE), windowsPath(RELEASE_ASSETS));
    std::error_code ignored;
    fs::remove_all(tj(), ignored);  // the window makes it
    ASSERT_EQ(session_.start(folder_), "");
    ASSERT_NO_FATAL_FAILURE(openWindow());
  }

  fs::path tj() const { return fs::path(folder_.root) / L"TJ"; }

  // Chooses "图集下载器" until the window is there: under wine a toolbar that has just moved
  // takes a moment before real clicks find it, and choosing it again opens no second window.
  void openWindow() {
    HWND menu = findControl(session_.toolbar, forms::toolbarForm(), "卷帘式菜单1");
    ASSERT_NE(menu, nullptr);
    window_ = nullptr;
    for (int attempt = 0; attempt < 10 && !window_; ++attempt) {
      chooseRollMenuItem(menu, forms::kToolGroup, 3);
      window_ = session_.program->waitForWindow("AtlasDownloaderWindow", 1000);
    }
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(session_.program->countWindows("AtlasDownloaderWindow"), 1);
    moveMouse(5, 900);
  }

  // True once no one holds the file open for writing (the worker has closed it).
  static bool released(const fs::path& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
  }

  HWND control(const char* name) const {
    HWND found = findControl(window_, forms::atlasDownloaderForm(), name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void setText(const char* name, const std::string& text) {
    SendMessageW(control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(toWide(text).c_str()));
  }

  // Clicks 搜索 without waiting for its handler, which may show a message box.
  void clickSearch() {
    HWND button = control("按钮_搜索");
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  }

  // The message box of that title that the program shows; its text, and it is closed with
  // `answer`. Empty when none came.
  std::string answerMessageBox(const wchar_t* title, int answer = IDOK) {
    HWND box = nullptr;
    if (!waitUntil([&] { return (box = findMessageBox(session_.program->id(), title)) != nullptr; },
                   15000)) {
      return {};
    }
    const std::string shown = text(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, answer, 0);
    waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    return shown;
  }

  int rowCount() {
    return static_cast<int>(SendMessageW(control("超级列表框_搜索"), LVM_GETITEMCOUNT, 0, 0));
  }

  std::string cell(int row, int column) {
    RemoteBlock block(session_.program->id(), sizeof(LVITEMW) + 1024);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(block.at() + sizeof(LVITEMW));
    item.cchTextMax = 512;
    block.write(0, &item, sizeof item);
    const auto length = SendMessageW(control("超级列表框_搜索"), LVM_GETITEMTEXTW, row,
                                     reinterpret_cast<LPARAM>(block.at()));
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    block.read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
    return fromWide(text);
  }

  void searchFor(const std::string& text, int rows) {
    setText("编辑框_搜索", text);
    SendMessageW(control("超级列表框_搜索"), LVM_DELETEALLITEMS, 0, 0);
    clickSearch();
    ASSERT_TRUE(waitUntil([&] { return rowCount() == rows; }, 15000)) << text;
  }

  // The user clicks the title "搜索" of the tab control when the download page shows.
  void showSearchPage() {
    HWND tab = control("选择夹1");
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) == 0) return;
    const RECT r = screenRect(tab);
    click(r.left + 20, r.top + 10);
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(control("超级列表框_搜索")) != 0; }));
  }

  void doubleClickRow(int row) {
    ASSERT_NO_FATAL_FAILURE(showSearchPage());
    HWND list = control("超级列表框_搜索");
    RemoteBlock block(session_.program->id(), sizeof(RECT));
    RECT r{LVIR_LABEL, 0, 0, 0};
    block.write(0, &r, sizeof r);
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.at()));
    block.read(0, &r, sizeof r);
    POINT at{r.left + 20, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    doubleClick(at.x, at.y);
  }

  // The outcome label while a download runs: the bytes received of the total, the speed and the
  // time left, then the atlas name.
  bool showsProgressLine(const std::string& name, const char* total) {
    const std::regex line(std::string(R"(\d+\.\d / )") + total +
                          R"( MB · \d+(\.\d)? [KM]B/s · 约 \d+ (秒|分钟)  )");
    const std::string shown = text(control("透明标签2"));
    std::smatch figures;
    return std::regex_search(shown, figures, line, std::regex_constants::match_continuous) &&
           figures.suffix().str() == name;
  }

  bool listEnabled() { return IsWindowEnabled(control("超级列表框_搜索")) != 0; }

  void downloadRow(const char* search, const fs::path& file, const std::string& expected) {
    ASSERT_NO_FATAL_FAILURE(searchFor(search, 1));
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
    EXPECT_TRUE(waitUntil([&] { return readFileBytes(file) == expected; }, 30000)) << file;
    EXPECT_TRUE(waitUntil([&] { return text(control("编辑框4")) == "100%" && listEnabled(); }));
    // The file is in place a moment before the window hears the outcome from the worker.
    EXPECT_TRUE(waitUntil([&] { return text(control("透明标签2")).ends_with("  下载完成"); }))
        << text(control("透明标签2"));
  }

  ProgramFolder folder_;
  ProgramOnToolbar session_;
  HWND window_ = nullptr;
};

TEST_F(AtlasWindowTest, SearchListsTheResultsAndKeepsThemAfterANoResultSearch) {
  EXPECT_EQ(text(window_), "图集下载器");
  const RECT r = screenRect(window_);
  EXPECT_EQ(r.right - r.left, 491);
  EXPECT_EQ(r.bottom - r.top, 288);
  EXPECT_EQ(text(control("编辑框3")), forms::atlasNoticeText());
  EXPECT_NE(forms::atlasNoticeText().find(settings::kContactEmail), std::string::npos);

  // The placeholder goes when the box gets the focus.
  EXPECT_EQ(text(control("编辑框_搜索")), "请输入图集号。。。");
  clickCentre(control("编辑框_搜索"));
  EXPECT_TRUE(waitUntil([&] { return text(control("编辑框_搜索")).empty(); }));

  setText("编辑框_搜索", "");
  clickSearch();
  EXPECT_EQ(answerMessageBox(L"信息："), "搜索不能为空!");

  ASSERT_NO_FATAL_FAILURE(searchFor("16g101", 3));
  const struct {
    const char* number;
    const char* name;
    const char* size;
    const char* link;
  } expected[] = {
      {"1", "16G101-1 混凝土结构施工图平面整体表示方法制图规则和构造详图", "301 KB",
       "/atlas/1.html"},
      {"2", "16G101-2 现浇混凝土板式楼梯", "1.2 MB", "/atlas/2.html"},
      {"3", "16G101-3 独立基础、条形基础、筏形基础、桩基础", "64.0 MB", "/atlas/3.html"},
  };
  for (int row = 0; row < 3; ++row) {
    const auto& e = expected[row];
    EXPECT_EQ(cell(row, 0), e.number);
    EXPECT_EQ(cell(row, 1), e.name);
    EXPECT_EQ(cell(row, 2), e.size);
    EXPECT_EQ(cell(row, 3), "2016-09-01");
    EXPECT_EQ(cell(row, 4), std::string(settings::kAtlasSiteBaseUrl) + e.link);
  }
  const int widths[] = {40, 250, 80, 100, 0};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(SendMessageW(control("超级列表框_搜索"), LVM_GETCOLUMNWIDTH, column, 0),
              widths[column]);
  }

  setText("编辑框_搜索", "无此图集");
  clickSearch();
  EXPECT_EQ(answerMessageBox(L"信息："), "很报歉,没有找到与关键词\"无此图集\" 相关的内容。");
  EXPECT_EQ(rowCount(), 3) << "the earlier rows stay";
  EXPECT_EQ(cell(1, 1), expected[1].name);

  setText("编辑框_搜索", "16");
  clickSearch();
  EXPECT_EQ(answerMessageBox(L"信息："), "搜索失败，请多加几个关键词。最少三个字符。");
}

TEST_F(AtlasWindowTest, DoubleClickDownloadsIntoTheAtlasFolderAndEnablesTheListAgain) {
  ASSERT_NO_FATAL_FAILURE(downloadRow("16G101-2", tj() / L"16G101-2.pdf", source("atlas-2.pdf")));
  EXPECT_EQ(text(control("透明标签2")), "16G101-2 现浇混凝土板式楼梯  下载完成");
  EXPECT_EQ(text(control("编辑框2")),
            std::string(settings::kAtlasSiteBaseUrl) + "/files/16G101-2.pdf");
  EXPECT_EQ(SendMessageW(control("进度条_下载进度"), PBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(SendMessageW(control("选择夹1"), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(fetchPage(std::string(settings::kAtlasSiteBaseUrl) + "/test/last-range/16G101-2.pdf"),
            "bytes=0-");
}

TEST_F(AtlasWindowTest, LinksWithPathsOrQueriesSaveInsideTheAtlasFolder) {
  ASSERT_NO_FATAL_FAILURE(
      downloadRow("15J403", tj() / L".._.._15J403-1.pdf", source("atlas-5.pdf")));
  ASSERT_NO_FATAL_FAILURE(downloadRow("18J811", tj() / L"get.php", source("atlas-6.pdf")));
  EXPECT_FALSE(fs::exists(fs::path(folder_.root).parent_path() / L"15J403-1.pdf"));
  EXPECT_FALSE(fs::exists(fs::path(folder_.root) / L"15J403-1.pdf"));
}

TEST_F(AtlasWindowTest, ClosedMidDownloadResumesWhenDownloadedAgain) {
  // The bytes gather under the partial name; the atlas takes its own once complete.
  const fs::path file = tj() / L"16G101-3.pdf.part";
  const fs::path atlas = tj() / L"16G101-3.pdf";
  const std::string expected = source("atlas-3.pdf");
  const std::string name = "16G101-3 独立基础、条形基础、筏形基础、桩基础";
  ASSERT_NO_FATAL_FAILURE(searchFor("16G101-3", 1));
  ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
  ASSERT_TRUE(waitUntil([&] { return sizeOf(file) > 2 * 1024 * 1024; }, 20000));
  // The line of bytes, speed and time left follows the download.
  EXPECT_TRUE(waitUntil([&] { return showsProgressLine(name, "64.0"); }))
      << text(control("透明标签2"));
  const std::string earlier = text(control("透明标签2"));
  EXPECT_TRUE(waitUntil([&] {
    return showsProgressLine(name, "64.0") && text(control("透明标签2")) != earlier;
  })) << text(control("透明标签2"));

  // Cancel keeps the window and the download.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(answerMessageBox(L"提示：", IDCANCEL), "是否关闭？");
  const std::int64_t before = sizeOf(file);
  EXPECT_TRUE(waitUntil([&] { return sizeOf(file) > before + 1024 * 1024; }));
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_FALSE(listEnabled());

  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(answerMessageBox(L"提示：", IDOK), "是否关闭？");
  ASSERT_TRUE(
      waitUntil([&] { return session_.program->countWindows("AtlasDownloaderWindow") == 0; }));
  // The worker closes the file at its next block; the partial file then stays as it is.
  ASSERT_TRUE(waitUntil([&] { return released(file); }));
  const std::int64_t partial = sizeOf(file);
  ASSERT_GT(partial, 0);
  ASSERT_LT(partial, static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(readFileBytes(file), expected.substr(0, static_cast<std::size_t>(partial)));
  EXPECT_FALSE(fs::exists(atlas));

  ASSERT_NO_FATAL_FAILURE(openWindow());
  ASSERT_NO_FATAL_FAILURE(searchFor("16G101-3", 1));
  doubleClickRow(0);
  EXPECT_TRUE(waitUntil([&] { return sizeOf(atlas) == static_cast<std::int64_t>(expected.size()); },
                        60000));
  EXPECT_TRUE(waitUntil([&] { return text(control("编辑框4")) == "100%" && listEnabled(); }));
  EXPECT_TRUE(waitUntil([&] { return text(control("透明标签2")) == name + "  下载完成"; }))
      << "the outcome replaces the line: " << text(control("透明标签2"));
  EXPECT_EQ(fetchPage(std::string(settings::kAtlasSiteBaseUrl) + "/test/last-range/16G101-3.pdf"),
            "bytes=" + std::to_string(partial) + "-");
  EXPECT_TRUE(readFileBytes(atlas) == expected) << "byte-exact after the resume";
  EXPECT_FALSE(fs::exists(file));
}

// A Chinese word typed with key events and searched with a click finds its rows: it goes out as
// the UTF-8 the site reads. The same word in GBK bytes finds nothing there, as on a real site.
TEST_F(AtlasWindowTest, ChineseWordTypedAndSearchedFindsItsRows) {
  HWND box = control("编辑框_搜索");
  clickCentre(box);
  ASSERT_TRUE(waitUntil([&] { return text(box).empty(); })) << "the placeholder goes";
  typeText(L"平屋面");
  // The character of the last key comes as a posted message after the key itself.
  ASSERT_TRUE(waitUntil([&] { return text(box) == "平屋面"; })) << text(box);
  clickCentre(control("按钮_搜索"));
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 1; }, 15000));
  EXPECT_EQ(cell(0, 1), "12J201 平屋面建筑构造");
  EXPECT_EQ(cell(0, 4), std::string(settings::kAtlasSiteBaseUrl) + "/atlas/4.html");

  const std::string gbkSearch =
      fetchPage(std::string(settings::kAtlasSiteBaseUrl) + "/?s=%C6%BD%CE%DD%C3%E6&cat=-100066");
  EXPECT_NE(utf8ToGbk(gbkSearch).find("很报歉,没有找到与关键"), std::string::npos);
}

// Closed with OK while its search still reads the page, the window is gone, and the search that
// then ends says nothing.
TEST_F(AtlasWindowTest, SearchEndingAfterTheWindowClosedShowsNothing) {
  setText("编辑框_搜索", "slow-6");
  clickCentre(control("按钮_搜索"));
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(answerMessageBox(L"提示：", IDOK), "是否关闭？");
  ASSERT_TRUE(
      waitUntil([&] { return session_.program->countWindows("AtlasDownloaderWindow") == 0; }));
  // The search has ended by then (6 s), and a message would have come at once.
  EXPECT_FALSE(waitUntil(
      [&] { return findMessageBox(session_.program->id(), L"信息：") != nullptr; }, 10000))
      << answerMessageBox(L"信息：");
  EXPECT_TRUE(IsWindow(session_.toolbar));
}

// After a complete download, a download that fails before its first byte: the figure beside the
// bar goes with the bar, the outcome reads as a dropped connection, and no file is left.
TEST_F(AtlasWindowTest, DownloadFailingBeforeAnyByteLeavesNoFileAndNoFigure) {
  ASSERT_NO_FATAL_FAILURE(downloadRow("16G101-2", tj() / L"16G101-2.pdf", source("atlas-2.pdf")));
  ASSERT_NO_FATAL_FAILURE(searchFor("99T001", 1));
  ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
  EXPECT_TRUE(waitUntil(
      [&] {
        return text(control("透明标签2")) == "99T001 演示：下载无内容即断开  下载失败：连接中断";
      },
      20000))
      << text(control("透明标签2"));
  EXPECT_EQ(text(control("编辑框4")), "");
  EXPECT_EQ(SendMessageW(control("进度条_下载进度"), PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(listEnabled());
  EXPECT_FALSE(fs::exists(tj() / L"99T001.pdf"));
  EXPECT_FALSE(fs::exists(tj() / L"99T001.pdf.part"));
}

// A download cut midway keeps its bytes under the partial name, which the toolbar's atlas page
// does not list, and says that it can be resumed; the next download resumes it to the atlas.
TEST_F(AtlasWindowTest, DownloadFailingMidwayKeepsAnUnlistedPartThatResumes) {
  const fs::path part = tj() / L"99T002.pdf.part";
  const fs::path atlas = tj() / L"99T002.pdf";
  const std::string expected = source("atlas-8.pdf");
  ASSERT_NO_FATAL_FAILURE(searchFor("99T002", 1));
  ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
  const char* cut = "99T002 演示：下载中途断开  下载失败：连接中断，再次下载可续传";
  EXPECT_TRUE(waitUntil([&] { return text(control("透明标签2")) == cut; }, 20000))
      << text(control("透明标签2"));
  EXPECT_EQ(text(control("编辑框4")), "");
  EXPECT_EQ(SendMessageW(control("进度条_下载进度"), PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(listEnabled());
  EXPECT_FALSE(fs::exists(atlas));
  ASSERT_TRUE(waitUntil([&] { return released(part); }));
  EXPECT_TRUE(readFileBytes(part) == expected.substr(0, 300000));

  HWND toolbarButton = findControl(session_.toolbar, forms::toolbarForm(), "按钮4");
  ASSERT_NE(toolbarButton, nullptr);
  SendMessageW(toolbarButton, BM_CLICK, 0, 0);
  EXPECT_EQ(listBoxItems(findControl(session_.toolbar, forms::toolbarForm(), "文件框2")),
            std::vector<std::string>{})
      << "a partial download is no atlas";

  ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
  EXPECT_TRUE(
      waitUntil([&] { return text(control("编辑框4")) == "100%" && listEnabled(); }, 20000));
  EXPECT_EQ(fetchPage(std::string(settings::kAtlasSiteBaseUrl) + "/test/last-range/99T002.pdf"),
            "bytes=300000-");
  EXPECT_TRUE(readFileBytes(atlas) == expected);
  EXPECT_FALSE(fs::exists(part));
  SendMessageW(toolbarButton, BM_CLICK, 0, 0);
  EXPECT_EQ(listBoxItems(findControl(session_.toolbar, forms::toolbarForm(), "文件框2")),
            std::vector<std::string>{"99T002.pdf"});
}

}  // namespace
}  // namespace varnock::e2e
