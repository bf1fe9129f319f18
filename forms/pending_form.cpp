/*
 * Describes a window with a single text box, as a constant form shared by its callers.
 */
#include "forms/pending_form.h"

#include <string>

#include "varnock/settings.h"

namespace varnock::forms {

using ui::ControlKind;

const ui::Form& pendingForm() {
  // The contact address is joined in once, when the form is first requested.
  static const ui::Form form{
      {"PendingWindow", "待添加", 380, 250, ui::Frame::Fixed, ui::kCentred},
      {
          {"编辑框1", ControlKind::MultiLineEdit, {}, 8, 8, 360, 144,
           std::string("功能尚未完善。。。。等待更新版本。\r\n\r\n\r\n\r\n如有好的建议，联系邮箱  ") +
               settings::kContactEmail,
           ui::kSunken},
      }};
  return form;
}

}  // namespace varnock::forms
