#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/base/wide.h"
#include "tests/platform/ui/window_guard.h"

namespace varnock {
namespace {

TEST(Wide, ChineseRoundTripsWhateverTheAnsiCodePage) {
  // Wine and many machines run code page 1252; the conversion must not depend on it.
  RecordProperty("ansiCodePage", static_cast<int>(GetACP()));
  struct Case {
    std::string gbk;
    std::wstring wide;
  } cases[] = {
      {"工程量计算表格.xlsx", L"工程量计算表格.xlsx"},
      {"鸣谢", L"鸣谢"},
      {"\xA1\xA1"
       "a",
       L"\u3000a"},
      {"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toWide(c.gbk), c.wide) << c.gbk;
    EXPECT_EQ(fromWide(c.wide), c.gbk) << c.gbk;
  }
  EXPECT_EQ(fromWide(L"\u0E01x"), "?x");
}

TEST(Wide, ChineseTextSurvivesAWindowTextRoundTrip) {
  // A real Win32 round trip: set a window's text from GBK, read it back as GBK.
  const test::UniqueWindow window(CreateWindowExW(0, L"STATIC", toWide("图集下载").c_str(), 0, 0, 0,
                                                  10, 10, HWND_MESSAGE, nullptr,
                                                  GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(window);
  wchar_t buffer[64] = {};
  GetWindowTextW(window.get(), buffer, 64);
  EXPECT_EQ(fromWide(buffer), "图集下载");
}

}  // namespace
}  // namespace varnock
