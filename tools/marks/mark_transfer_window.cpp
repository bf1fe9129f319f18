/*
 * Exports the mark file double-clicked in the list to the desktop and imports dropped files into
 * the viewer's data folder. Both directions get a plan from the mark rules, copy only if it allows
 * that, and log the outcome. They share dataFolder_, which is filled in when the window is created
 * and must be set before either runs.
 */
#include "tools/marks/mark_transfer_window.h"

#include "forms/mark_transfer_form.h"
#include "platform/base/system_info.h"
#include "text/files.h"
#include "tools/marks/mark_rules.h"

namespace varnock {

MarkTransferWindow::MarkTransferWindow() : Window(forms::markTransferForm()) {
  onCreated = [this] {
    dataFolder_ = markDataFolder(documentsFolder());
    control("文件框1").setFolder(dataFolder_);
    log(kMarkLogStart);
  };
  control("文件框1").onDoubleClick = [this] { exportMark(); };
  control("拖放对象1").onDropFiles = [this](const std::vector<std::string>& paths) {
    importMarks(paths);
  };
}

void MarkTransferWindow::exportMark() {
  const std::string name = control("文件框1").selectedName();
  if (name.empty()) {
    return;
  }
  const MarkExportPlan plan = planMarkExport(dataFolder_, desktopFolder(), name);
  // Stands unless the plan allows a copy, so a refused name is logged without any attempt to copy
  // it.
  MarkOutcome outcome = MarkOutcome::NotMarkFile;
  if (plan.copy) {
    outcome = copyFile(plan.source, plan.target) ? MarkOutcome::Copied : MarkOutcome::CopyFailed;
  }
  log(markExportLogText(name, outcome));
  // The boxes show the planned paths even when the copy was refused or failed.
  control("编辑框1").setText(plan.source);
  control("编辑框2").setText(plan.target);
}

void MarkTransferWindow::importMarks(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    return;
  }
  // One file gives its path; several give every path followed by a line break, which never
  // names a mark file.
  std::string dropped;
  if (paths.size() == 1) {
    dropped = paths.front();
  } else {
    for (const std::string& path : paths) {
      dropped += path + "\r\n";
    }
  }
  // With several files the name comes from the last path and keeps its line break: "b.gcrx" is
  // then followed by CR LF, its extension is not "gcrx", and none of the files is copied.
  const MarkImportPlan plan = planMarkImport(dataFolder_, dropped);
  MarkOutcome outcome = MarkOutcome::NotMarkFile;
  if (plan.copy) {
    outcome = copyFile(plan.source, plan.target) ? MarkOutcome::Copied : MarkOutcome::CopyFailed;
  }
  log(markImportLogText(plan.name, outcome));
  // Only a successful copy changes the folder's content, so only then is the list given its folder
  // again.
  if (outcome == MarkOutcome::Copied) {
    control("文件框1").setFolder(dataFolder_);
  }
  control("编辑框2").setText(plan.extension);
}

}  // namespace varnock
