// GBK <-> UTF-16 with code page 936 at the W calls of this layer.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/wide.h"

namespace varnock::ui::detail {

inline std::wstring widen(std::string_view gbk) { return toWide(gbk); }
inline std::string narrow(std::wstring_view wide) { return fromWide(wide); }

}  // namespace varnock::ui::detail
