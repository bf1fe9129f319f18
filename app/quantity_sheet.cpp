#include "app/quantity_sheet.h"

#include "platform/base/system_info.h"
#include "text/files.h"

namespace varnock {

bool copyQuantitySheetToDesktop() {
  const Text desktop = desktopFolder();
  // Without a desktop folder the target would be a bare name in the current folder.
  if (desktop.empty()) return false;
  return copyFile(programFolder() + "\\pz\\gcl.xlsx", desktop + "工程量计算表格.xlsx");
}

}  // namespace varnock
