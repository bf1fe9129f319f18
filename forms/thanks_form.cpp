/*
 * Describes the acknowledgements window as one constant form, built on first use and shared
 * afterwards.
 */
#include "forms/thanks_form.h"

namespace varnock::forms {

using ui::ControlKind;

const ui::Form& thanksForm() {
  // List titles and widths pair up by position, seven of each; the last has index 6, which
  // kPostscriptColumn repeats, so moving columns means changing that constant too. The two speaker
  // pictures share one place, and the second starts hidden so that one shows.
  static const ui::Form form{
      {"ThanksWindow", "鸣谢", 711, 245, ui::Frame::Fixed, ui::kCentred},
      {
          // name           kind                          parent left top width height text
          {"透明标签1",     ControlKind::TransparentLabel, {},   8,   0, 544,  24, "感谢以下支持本软件的朋友。"},
          {"超级列表框_鸣谢", ControlKind::ListView,       {},  -1,  26, 560, 158, "", 0,
           {.items = {"序号", "名称", "账号", "金额（元）", "方式", "时间", "附言"},
            .columnWidths = {50, 100, 100, 100, 100, 100, 0}}},
          {"透明标签2",     ControlKind::TransparentLabel, {}, 564,  24,  44,  16, "附言："},
          {"编辑框1",       ControlKind::MultiLineEdit,    {}, 568,  48, 128, 136, "", ui::kSunken},
          {"透明标签3",     ControlKind::TransparentLabel, {},   8, 185, 409,  24, "注：鸣谢名单大概会一个星期更新一次。"},
          {"图片框1",       ControlKind::PictureBox,       {}, 656,   8,  32,  24, "SPEAKER_ON"},
          {"图片框2",       ControlKind::PictureBox,       {}, 656,   8,  32,  24, "SPEAKER_OFF", ui::kHidden},
      }};
  return form;
}

}  // namespace varnock::forms
