#pragma once

namespace varnock {

// Copies the quantity spreadsheet template (program folder \pz\gcl.xlsx) to the user's desktop
// as 工程量计算表格.xlsx, replacing an older copy. Reports nothing; false when it failed.
bool copyQuantitySheetToDesktop();

}  // namespace varnock
