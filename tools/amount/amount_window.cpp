#include "tools/amount/amount_window.h"

#include "forms/amount_form.h"
#include "platform/ui/desktop.h"
#include "text/numbers.h"
#include "tools/amount/amount_words.h"

namespace varnock {

AmountWindow::AmountWindow() : Window(forms::amountForm()) {
  control("编辑框1").onChanged = [this] {
    control("编辑框2").setText(typedAmountInWords(control("编辑框1").text()));
  };
  control("按钮1").onClicked = [this] { ui::setClipboardText(control("编辑框2").text()); };
}

}  // namespace varnock
