#include "tools/formula/formula_window.h"

#include "forms/formula_form.h"
#include "platform/base/system_info.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_box.h"
#include "text/date_time.h"
#include "text/files.h"
#include "text/text.h"
#include "tools/calc/running_result.h"
#include "tools/formula/substitution.h"

namespace varnock {
namespace {

// Parameter n (1-based) of the form; the form has one row pair per parameter.
const forms::FormulaParameterRow& parameterRow(int n) {
  return forms::formulaParameterRows().at(static_cast<std::size_t>(n - 1));
}

}  // namespace

FormulaWindow::FormulaWindow() : Window(forms::formulaForm()) {
  onCreated = [this] { setStatus("编辑模式！"); };
  control("单选框1").onClicked = [this] {
    control("按钮1").setEnabled(false);
    setStatus("编辑模式！");
  };
  control("单选框2").onClicked = [this] {
    control("按钮1").setEnabled(true);
    setStatus("转换模式！");
  };
  for (int n = 1; n <= kFormulaParameterCount; ++n) {
    control(parameterRow(n).checkBox).onClicked = [this, n] { parameterClicked(n); };
  }
  control("按钮1").onClicked = [this] { convert(); };
  control("按钮3").onClicked = [this] { copyResult(); };
  control("按钮2").onClicked = [this] { openTemplate(); };
  control("按钮4").onClicked = [this] { saveTemplate(); };
  control("编辑框8").onChanged = [this] { showResult(); };
}

void FormulaWindow::parameterClicked(int parameter) {
  // In conversion mode the click only toggles the check mark.
  if (!editMode()) {
    return;
  }
  control(parameterRow(parameter).checkBox).setChecked(true);
  control("编辑框7").appendText(formulaToken(parameter));
}

void FormulaWindow::convert() {
  const std::string working = control("编辑框7").text();
  if (!control("单选框2").checked()) {
    return;
  }
  std::array<FormulaParameter, kFormulaParameterCount> parameters;
  for (int n = 1; n <= kFormulaParameterCount; ++n) {
    parameters[n - 1] = {control(parameterRow(n).checkBox).checked(),
                         control(parameterRow(n).valueBox).text()};
  }
  control("编辑框8").setText(substituteFormula(working, parameters));
  // A multi-line edit box reports no change of its text when the text is set.
  showResult();
  setStatus("转换成功！");
}

void FormulaWindow::showResult() {
  control("透明标签_结果").setText(runningResultText(control("编辑框8").text()));
}

void FormulaWindow::copyResult() {
  if (ui::setClipboardText(control("编辑框8").text())) {
    setStatus("复制成功!");
  } else {
    setStatus("复制失败！剪贴板正被其他程序占用。");
  }
}

void FormulaWindow::openTemplate() {
  const ui::FileDialogResult chosen =
      control("通用对话框2")
          .showDialog(lastOpenPath_, ui::kFileMustExist | ui::kPathMustExist | ui::kHideReadOnly |
                                         ui::kKeepCurrentFolder);
  if (!chosen.confirmed) {
    return;
  }
  lastOpenPath_ = chosen.path;
  // A file that cannot be read (locked by another program, no access) would otherwise empty
  // the template the user may not have saved: keep it and say which file failed.
  Bytes bytes;
  if (!tryReadFile(chosen.path, bytes)) {
    ui::messageBox("无法读取文件“" + chosen.path + "”。",
                   {.icon = ui::MessageIcon::Error, .owner = handle()});
    return;
  }
  control("编辑框7").setText(textFromBytes(bytes));
}

void FormulaWindow::saveTemplate() {
  const ui::FileDialogResult chosen =
      control("通用对话框1")
          .showDialog(dateTimeToText(currentLocalDateTime()),
                      ui::kPromptOverwrite | ui::kPathMustExist | ui::kHideReadOnly |
                          ui::kKeepCurrentFolder);
  if (!chosen.confirmed) {
    return;
  }
  // The dialog asked about the name as typed; the file written has ".txt" added, so a file
  // of that name is asked about here.
  const std::string path = formulaSavePath(chosen.path);
  if (fileExists(path)) {
    const int answer = ui::messageBox("文件“" + path + "”已存在。\r\n要替换它吗？",
                                      {.buttons = ui::MessageButtons::YesNo,
                                       .icon = ui::MessageIcon::Question,
                                       .owner = handle()});
    if (answer != ui::kAnswerYes) {
      return;
    }
  }
  if (!writeFile(path, bytesOf(control("编辑框7").text()))) {
    ui::messageBox("无法保存文件“" + path + "”。",
                   {.icon = ui::MessageIcon::Error, .owner = handle()});
  }
}

}  // namespace varnock
