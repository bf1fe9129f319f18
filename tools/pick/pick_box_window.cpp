#include "tools/pick/pick_box_window.h"

#include "forms/pick_box_form.h"
#include "platform/ui/desktop.h"
#include "tools/pick/pick_values.h"

namespace varnock {
namespace {
constexpr unsigned kVirtualKeyF1 = 112;
constexpr unsigned kVirtualKeyControl = 17;
constexpr unsigned kVirtualKeyC = 67;
// Time the other program gets to put its selection on the clipboard.
constexpr unsigned kCopyWaitMs = 500;
}  // namespace

PickBoxWindow::PickBoxWindow() : Window(forms::pickBoxForm()) {
  // F1 with no modifier, for as long as this window exists; a failure leaves 0 and is silent.
  onCreated = [this] { hotKeyId_ = registerHotKey(kVirtualKeyF1, 0); };
  onHotKey = [this](int id) {
    if (hotKeyId_ != 0 && id == hotKeyId_) {
      pick();
    }
  };
  control("按钮1").onClicked = [this] {
    control("编辑框1").appendText(bracketAppendText(control("组合框1").selectedIndex()));
  };
  control("按钮2").onClicked = [this] { control("编辑框1").appendText("[]"); };
  control("按钮3").onClicked = [this] { ui::setClipboardText(control("编辑框1").text()); };
}

void PickBoxWindow::pick() {
  ui::sendKeyChord({kVirtualKeyControl, kVirtualKeyC});
  ui::sleepMilliseconds(kCopyWaitMs);
  const std::string picked = ui::clipboardText();
  control("标签1").setText(picked);
  control("透明标签2").setText(picked);
  if (picked.empty()) {
    return;
  }
  const PickSettings settings{control("选择框1").checked(), control("单选框2").checked(),
                              control("组合框1").selectedIndex()};
  control("编辑框1").appendText(pickAppendText(picked, settings));
  // An F1 whose copy fails then finds nothing, instead of the value picked now.
  ui::setClipboardText("");
}

}  // namespace varnock
