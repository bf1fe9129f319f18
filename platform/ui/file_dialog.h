// Common open and save file dialogs.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/handles.h"

namespace varnock::ui {

enum FileDialogOption : unsigned {
  kFileMustExist = 1u << 0,
  kPathMustExist = 1u << 1,
  kPromptOverwrite = 1u << 2,  // ask before replacing an existing file of the name as typed
  kHideReadOnly = 1u << 3,     // no read-only check box
  kKeepCurrentFolder = 1u << 4,
};

struct FileDialogResult {
  bool confirmed = false;
  std::string path;  // full path (GBK), empty unless confirmed
};

// filter: "description|pattern" pairs separated by '|' ("文本文档（*txt）|*txt");
// no default extension is added.
[[nodiscard]] FileDialogResult showOpenFileDialog(WindowHandle owner, std::string_view filter,
                                                  std::string_view initialName, unsigned options);
[[nodiscard]] FileDialogResult showSaveFileDialog(WindowHandle owner, std::string_view filter,
                                                  std::string_view initialName, unsigned options);

}  // namespace varnock::ui
