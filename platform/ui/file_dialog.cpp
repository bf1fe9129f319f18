/*
 * Both public calls differ only in the flag they pass to one shared routine. It converts the GBK
 * filter and initial name to wide text, fills the dialog structure, runs the dialog and converts
 * the chosen path back to GBK. The structure only points at the text buffers, so they must live
 * until the dialog returns.
 */
#include "platform/ui/file_dialog.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>

#include "platform/base/system_library.h"
#include "platform/base/wide.h"

namespace varnock::ui {

namespace {

// comdlg32.dll is loaded with the first dialog; without it no dialog shows, as if cancelled.
BOOL runDialog(bool save, OPENFILENAMEW& dialog) {
  static constexpr SystemLibrary comdlg32{L"comdlg32.dll"};
  static constinit SystemFunction<decltype(::GetSaveFileNameW)> saveDialog{comdlg32,
                                                                           "GetSaveFileNameW"};
  static constinit SystemFunction<decltype(::GetOpenFileNameW)> openDialog{comdlg32,
                                                                           "GetOpenFileNameW"};
  // Both functions have the same signature, so the choice gives one of the two static objects
  // itself, not a copy.
  return (save ? saveDialog : openDialog).callOr(FALSE, &dialog);
}

// "a|b|c|d" becomes "a\0b\0c\0d\0\0". The separators are replaced after conversion: a GBK
// trail byte may equal '|'.
std::wstring filterList(std::string_view filter) {
  std::wstring list = toWide(filter);
  std::replace(list.begin(), list.end(), L'|', L'\0');
  // One null ends the last entry, the second ends the list: "a|b" becomes "a\0b\0\0".
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

// The header's option bits are its own numbering, so each is translated; bits not listed here are
// ignored.
DWORD dialogFlags(unsigned options) {
  DWORD flags = OFN_EXPLORER;
  if (options & kFileMustExist) flags |= OFN_FILEMUSTEXIST;
  if (options & kPathMustExist) flags |= OFN_PATHMUSTEXIST;
  if (options & kPromptOverwrite) flags |= OFN_OVERWRITEPROMPT;
  if (options & kHideReadOnly) flags |= OFN_HIDEREADONLY;
  if (options & kKeepCurrentFolder) flags |= OFN_NOCHANGEDIR;
  return flags;
}

FileDialogResult show(bool save, WindowHandle owner, std::string_view filter,
                      std::string_view initialName, unsigned options) {
  const std::wstring filters = filterList(filter);
  std::wstring file(32768, L'\0');
  const std::wstring initial = toWide(initialName);
  // Copies at most 32767 characters, so the buffer's last null always remains as terminator.
  initial.copy(file.data(), std::min(initial.size(), file.size() - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.empty() ? nullptr : filters.c_str();
  // The index counts from 1: the first description and pattern pair is preselected.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = dialogFlags(options);
  const BOOL confirmed = runDialog(save, dialog);
  // Cancelling and failing look alike to the caller: not confirmed, with an empty path.
  if (!confirmed) return {};
  // Cuts the buffer at the first null; otherwise the path would carry the unused rest of its 32768
  // characters.
  file.resize(wcsnlen(file.c_str(), file.size()));
  return {true, fromWide(file)};
}

}  // namespace

FileDialogResult showOpenFileDialog(WindowHandle owner, std::string_view filter,
                                    std::string_view initialName, unsigned options) {
  return show(false, owner, filter, initialName, options);
}

FileDialogResult showSaveFileDialog(WindowHandle owner, std::string_view filter,
                                    std::string_view initialName, unsigned options) {
  return show(true, owner, filter, initialName, options);
}

}  // namespace varnock::ui
