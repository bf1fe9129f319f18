/*
 * Works out the names, paths and log texts for copying mark files without touching the disk. A
 * plan says whether to copy, from where and to where; the caller does the copying and passes the
 * outcome to the log functions. Both plans accept a file by its extension, and an import first
 * cuts the name out of the dropped text.
 */
#include "tools/marks/mark_rules.h"

#include <algorithm>

#include "text/text.h"

namespace varnock {

std::string markDataFolder(const std::string& documentsFolder) {
  // The result has no backslash at its end, so the plans add one after the data folder but not
  // after the desktop folder.
  return documentsFolder + "CADReader";
}

std::string extensionOf(const std::string& name) {
  const int point = findLast(name, ".");
  if (point < 0) {
    return name;
  }
  return right(name, length(name) - point);
}

bool isMarkFile(const std::string& name) { return equals(extensionOf(name), "gcrx"); }

std::string fileNameOfPath(const std::string& path) {
  // "/" counts as a separator too, as it does for Windows: a name must never lead the copy
  // out of the data folder.
  const int separator = std::max(findLast(path, "\\"), findLast(path, "/"));
  // Negative only when neither separator occurs; the whole text is then the name.
  if (separator < 0) {
    return path;
  }
  return right(path, length(path) - separator);
}

MarkExportPlan planMarkExport(const std::string& dataFolder, const std::string& desktopFolder,
                              const std::string& name) {
  return {isMarkFile(name), dataFolder + "\\" + name, desktopFolder + name};
}

MarkImportPlan planMarkImport(const std::string& dataFolder, const std::string& dropped) {
  const std::string name = fileNameOfPath(dropped);
  // Taken from the name and not from the path, so a point in a folder's name does not count:
  // "C:\a.b\plan" has the extension "plan".
  const std::string extension = extensionOf(name);
  return {equals(extension, "gcrx"), dropped, dataFolder + "\\" + name, name, extension};
}

std::string markExportLogText(const std::string& name, MarkOutcome outcome) {
  const char* text = outcome == MarkOutcome::Copied ? "，导出成功！请到桌面查看！"
                     : outcome == MarkOutcome::CopyFailed ? "，导出失败！文件无法复制到桌面！"
                                                          : "，导出失败！请确认后缀是不是.gcrx！";
  return "\r\n\r\n" + name + text;
}

std::string markImportLogText(const std::string& name, MarkOutcome outcome) {
  const char* text = outcome == MarkOutcome::Copied ? "，导入成功！请从新打开图纸查看。"
                     : outcome == MarkOutcome::CopyFailed ? "，导入失败！文件无法复制到数据文件夹！"
                                                          : "，导入失败！请确认后缀是不是.gcrx！";
  return "\r\n\r\n" + name + text;
}

}  // namespace varnock
