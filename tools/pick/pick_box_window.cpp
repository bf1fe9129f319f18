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
    if (hotKeyId_ == 0 || id != hotKeyId_) {
      return;
    }
    if (picking_) {
      ++queuedPicks_;
    } else {
      startPick();
    }
  };
  control("时钟_拾取").onTick = [this] { finishPick(); };
  control("按钮1").onClicked = [this] {
    control("编辑框1").appendText(bracketAppendText(control("组合框1").selectedIndex()));
  };
  control("按钮2").onClicked = [this] { control("编辑框1").appendText("[]"); };
  control("按钮3").onClicked = [this] { ui::setClipboardText(control("编辑框1").text()); };
  control("编辑框1").onChanged = [this] {
    control("透明标签_结果").setText(pickRunningResultText(control("编辑框1").text()));
  };
}

// The wait runs on a timer rather than asleep: the other program's copy empties the clipboard,
// which sends WM_DESTROYCLIPBOARD to its previous owner, and that is this program after every
// pick. Asleep, this thread would hold the copy back until after the clipboard was read.
void PickBoxWindow::startPick() {
  picking_ = true;
  ui::sendKeyChord({kVirtualKeyControl, kVirtualKeyC});
  control("时钟_拾取").setInterval(kCopyWaitMs);
}

void PickBoxWindow::finishPick() {
  control("时钟_拾取").setInterval(0);
  picking_ = false;
  const std::string picked = ui::clipboardText();
  control("标签1").setText(picked);
  control("透明标签2").setText(picked);
  if (!picked.empty()) {
    const PickSettings settings{control("选择框1").checked(), control("单选框2").checked(),
                                control("组合框1").selectedIndex()};
    const PickRefusal refusal = pickRefusal(picked, settings);
    if (refusal != PickRefusal::None) {
      control("透明标签2").setText(pickRefusalText(refusal));
    } else {
      control("编辑框1").appendText(pickAppendText(picked, settings));
    }
    // An F1 whose copy fails then finds nothing, instead of the value picked now.
    ui::setClipboardText("");
  }
  if (queuedPicks_ > 0) {
    --queuedPicks_;
    startPick();
  }
}

}  // namespace varnock
