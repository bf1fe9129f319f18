/*
 * Each function keeps a function-local static ui::SingleWindow, so every tool has its own holder,
 * made at the first call and kept across later ones. The holder receives a factory instead of a
 * finished window, so calling one of these functions does not by itself construct a window.
 */
#include "tools/tool_windows.h"

#include <memory>

#include "platform/ui/open_once.h"
#include "tools/amount/amount_window.h"
#include "tools/formula/formula_window.h"
#include "tools/marks/mark_transfer_window.h"
#include "tools/notepad/notepad_window.h"
#include "tools/pick/pick_box_window.h"

namespace varnock {

void openPickBoxWindow() {
  static ui::SingleWindow window;
  window.open([] { return std::make_unique<PickBoxWindow>(); });
}

void openFormulaWindow() {
  static ui::SingleWindow window;
  window.open([] { return std::make_unique<FormulaWindow>(); });
}

void openAmountWindow() {
  static ui::SingleWindow window;
  window.open([] { return std::make_unique<AmountWindow>(); });
}

void openNotepadWindow() {
  static ui::SingleWindow window;
  window.open([] { return std::make_unique<NotepadWindow>(); });
}

void openMarkTransferWindow() {
  static ui::SingleWindow window;
  window.open([] { return std::make_unique<MarkTransferWindow>(); });
}

}  // namespace varnock
