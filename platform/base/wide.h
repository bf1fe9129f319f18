// GBK <-> UTF-16 at Win32 calls, always with code page 936 (never the ANSI code page, which is
// 1252 on many machines and under wine).
#pragma once

#include <string>
#include <string_view>

namespace varnock {

[[nodiscard]] std::wstring toWide(std::string_view gbk);
[[nodiscard]] std::string fromWide(std::wstring_view wide);

}  // namespace varnock
