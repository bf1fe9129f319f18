#include "tools/amount/amount_window.h"

#include "forms/amount_form.h"
#include "platform/ui/desktop.h"
#include "tools/amount/amount_words.h"

namespace varnock {

AmountWindow::AmountWindow() : Window(forms::amountForm()) {
  control("编辑框1").onChanged = [this] {
    const auto words = typedAmountInWords(control("编辑框1").text());
    ui::Control& result = control("编辑框2");
    result.setText(words ? *words : kNotAnAmountText);
    // The box shows about 15 of up to 32 characters; the tip shows them all.
    result.setTip(result.text());
  };
  control("按钮1").onClicked = [this] {
    // The refusal is no amount: it never reaches the clipboard, to be pasted as one.
    if (!typedAmountInWords(control("编辑框1").text())) return;
    ui::setClipboardText(control("编辑框2").text());
  };
}

}  // namespace varnock
