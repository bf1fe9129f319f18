/*
 * Converts between code page 936 and UTF-16 in two calls, one to measure and one to fill a string
 * of that size.
 */
#include "platform/ui/wide_text.h"

#include <windows.h>

namespace varnock::ui::detail {

std::wstring widen(std::string_view gbk) {
  if (gbk.empty()) return {};
  const int size = static_cast<int>(gbk.size());
  const int count = MultiByteToWideChar(936, 0, gbk.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), size, wide.data(), count);
  return wide;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // With no default character given, a character that code page 936 lacks becomes the system
  // default instead of failing the call.
  const int count = WideCharToMultiByte(936, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string gbk(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(936, 0, wide.data(), size, gbk.data(), count, nullptr, nullptr);
  return gbk;
}

}  // namespace varnock::ui::detail
