#pragma once
#include <string>

#include "platform/ui/window.h"

namespace varnock {

// Keeps a formula template with up to six parameter tokens and puts their values in.
class FormulaWindow : public ui::Window {
 public:
  FormulaWindow();

 private:
  [[nodiscard]] bool editMode() { return control("单选框1").checked(); }
  void parameterClicked(int parameter);
  void convert();
  void showResult();  // what the converted formula comes to, beside it
  void copyResult();
  void openTemplate();
  void saveTemplate();
  void setStatus(const char* text) { control("透明标签_状态").setText(text); }

  std::string lastOpenPath_;  // preset of the next open dialog
};

}  // namespace varnock
