/*
 * Describes the transfer window as one constant form, built on the first call and shared
 * afterwards. The drop target row gives a name and a kind alone, so its other fields keep their
 * defaults.
 */
#include "forms/mark_transfer_form.h"

namespace varnock::forms {

const ui::Form& markTransferForm() {
  using ui::ControlKind;
  static const ui::Form form{
      {"MarkTransferWindow", "痕迹提取", 453, 207, ui::Frame::Fixed, ui::kCentred},
      {
          {"文件框1", ControlKind::FileListBox, {}, 8, 10, 224, 160, "", ui::kVerticalScroll | ui::kSunken},
          {"编辑框3", ControlKind::MultiLineEdit, {}, 246, 10, 190, 160, "", ui::kVerticalScroll | ui::kSunken},
          {"拖放对象1", ControlKind::DropTarget},
          {"编辑框1", ControlKind::Edit, {}, 8, 189, 312, 32, "", ui::kSunken | ui::kOutOfView},
          {"编辑框2", ControlKind::Edit, {}, 8, 232, 312, 32, "", ui::kSunken | ui::kOutOfView},
      }};
  return form;
}

}  // namespace varnock::forms
