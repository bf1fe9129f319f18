// Code-page tables from Windows (MultiByteToWideChar / WideCharToMultiByte).
#include <windows.h>

#include <climits>

#include "text/codepage_backend.h"

namespace varnock::codepage_backend {

// Asks for the length first, then converts. On failure out is left empty, since it is filled only
// at the end.
bool decodeStrict(unsigned codePage, std::string_view bytes, std::u16string& out) {
  out.clear();
  // The Windows call reports a zero length as an error, so empty input must succeed here.
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  const int inLength = static_cast<int>(bytes.size());
  const int needed =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
  if (needed <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, wide.data(),
                          needed) != needed)
    return false;
  // wchar_t has 16 bits on Windows, so units copy across one to one.
  out.assign(wide.begin(), wide.end());
  return true;
}

bool encodeGbkStrict(std::u16string_view utf16, std::string& out) {
  out.clear();
  if (utf16.empty()) return true;
  // A GBK character takes up to two bytes, so half of INT_MAX keeps the output length within an
  // int.
  if (utf16.size() > INT_MAX / 2) return false;
  const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
  const int inLength = static_cast<int>(utf16.size());
  // No best-fit: a character GBK lacks must show as '?', not as a look-alike.
  BOOL usedDefault = FALSE;
  const int needed = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, inLength, nullptr, 0,
                                         nullptr, &usedDefault);
  if (needed <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(needed));
  if (WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, inLength, out.data(), needed, nullptr,
                          &usedDefault) != needed ||
      usedDefault) {
    // The buffer was already resized, so it is emptied to keep failed output from the caller.
    out.clear();
    return false;
  }
  return true;
}

}  // namespace varnock::codepage_backend
