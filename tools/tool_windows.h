#pragma once

// Opening the tool windows from the toolbar's menu: each exists at most once at a time;
// opening an open one restores or activates it.
namespace varnock {

void openPickBoxWindow();
void openFormulaWindow();
void openAmountWindow();
void openNotepadWindow();
void openMarkTransferWindow();

}  // namespace varnock
