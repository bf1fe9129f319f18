#include "forms/atlas_downloader_form.h"

#include "varnock/settings.h"

namespace varnock::forms {

Text atlasNoticeText() {
  return Text("本资源均来源于网络，如有侵权，请联系") + settings::kContactEmail +
         "  及时删除。\r\n\r\n\r\n如有较好的免费端口请联系 " + settings::kContactEmail;
}

// Controls on a tab sit on its page, which begins below the page titles: their tops are the
// layout's places on the tab control less 24 pixels, and the list is narrowed to the page.
// 按钮2 has no caption and no action; it is hidden so that it does not cover the atlas name and
// the outcome shown after it. "名称：" gets the width of its three characters.
const ui::Form& atlasDownloaderForm() {
  using ui::ControlKind;
  static const ui::Form form{
      {"AtlasDownloaderWindow", "图集下载器", 491, 288, ui::Frame::Fixed, ui::kCentred},
      {
          {"透明标签1",       ControlKind::TransparentLabel, {},             34,   8,  48,  24, "名称："},
          {"编辑框_搜索",     ControlKind::Edit,             {},             88,   9, 288,  24, "请输入图集号。。。", ui::kSunken},
          {"按钮_搜索",       ControlKind::Button,           {},            386,   8,  64,  26, "搜索", ui::kDefaultButton},
          {"选择夹1",         ControlKind::TabControl,       {},              7,  51, 472, 200, "", 0,
           {.items = {"搜索", "下载"}}},
          {"超级列表框_搜索", ControlKind::ListView,         {"选择夹1", 0},   3,   0, 460, 172, "", ui::kSunken,
           {.items = {"序号", "名称", "大小", "日期", "下载地址"}, .columnWidths = {40, 250, 80, 100, 0}}},
          {"透明标签2",       ControlKind::TransparentLabel, {"选择夹1", 1},   8,   0, 456,  32, ""},
          {"进度条_下载进度", ControlKind::ProgressBar,      {"选择夹1", 1},   8,  33, 408,  25, ""},
          {"编辑框4",         ControlKind::Edit,             {"选择夹1", 1}, 423,  32,  41,  26, "", ui::kSunken,
           {.fontName = "黑体", .fontHeight = 12, .bold = true}},
          {"透明标签_进度",   ControlKind::TransparentLabel, {"选择夹1", 1}, 443, -64,  21,  24, "123", ui::kOutOfView,
           {.fontName = "微软雅黑", .fontHeight = 16}},
          {"编辑框3",         ControlKind::MultiLineEdit,    {"选择夹1", 1},   8,  80, 456,  80, atlasNoticeText(), ui::kSunken,
           {.fontName = "宋体", .fontHeight = 12}},
          {"按钮2",           ControlKind::Button,           {"选择夹1", 1}, 256,   0,  56,  24, "", ui::kHidden},
          {"编辑框2",         ControlKind::Edit,             {},              8, 264,  40,  32, "", ui::kSunken | ui::kOutOfView},
      }};
  return form;
}

}  // namespace varnock::forms
