#include "tools/amount/amount_window.h"

#include "forms/amount_form.h"
#include "platform/ui/desktop.h"
#include "tools/amount/amount_words.h"

namespace varnock {

AmountWindow::AmountWindow() : Window(forms::amountForm()) {
  control("编辑框1").onChanged = [this] {
    const auto words = typedAmountInWords(control("编辑框1").text());
    control("编辑框2").setText(words ? *words : kNotAnAmountText);
  };
  control("按钮1").onClicked = [this] {
    // The refusal is no amount: it never reaches the clipboard, to be pasted as one.
    if (!typedAmountInWords(control("编辑框1").text())) return;
    ui::setClipboardText(control("编辑框2").text());
  };
}

}  // namespace varnock
