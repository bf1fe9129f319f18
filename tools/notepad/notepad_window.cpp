#include "tools/notepad/notepad_window.h"

#include "forms/notepad_form.h"
#include "platform/base/system_info.h"
#include "platform/ui/message_box.h"
#include "text/date_time.h"
#include "text/files.h"
#include "tools/notepad/notepad_layout.h"

namespace varnock {

NotepadWindow::NotepadWindow() : Window(forms::notepadForm()) {
  onSized = [this] { layOut(); };
  control("选择框1").onClicked = [this] { setTopmost(control("选择框1").checked()); };
  control("按钮1").onClicked = [this] { writeOut(); };
}

void NotepadWindow::layOut() {
  // A minimised window reports the size of its icon; it is laid out again when restored.
  if (state() == ui::WindowState::Minimised) {
    return;
  }
  const NotepadLayout layout = notepadLayout(width(), height());
  ui::Control& notes = control("编辑框1");
  notes.move(notes.left(), notes.top(), layout.editWidth, layout.editHeight);
  ui::Control& onTop = control("选择框1");
  onTop.move(onTop.left(), layout.checkTop, onTop.width(), onTop.height());
  ui::Control& write = control("按钮1");
  write.move(layout.buttonLeft, layout.buttonTop, write.width(), write.height());
}

void NotepadWindow::writeOut() {
  const std::string path = notesFilePath(desktopFolder(), dateTimeToText(currentLocalDateTime()));
  // Success stays silent; a failed write must not look like one.
  if (!writeFile(path, bytesOf(control("编辑框1").text()))) {
    ui::messageBox("无法写出文件“" + path + "”。",
                   {.icon = ui::MessageIcon::Error, .owner = handle()});
  }
}

}  // namespace varnock
