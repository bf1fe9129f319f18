// GBK <-> UTF-16 with code page 936 at the W calls of this layer.
#pragma once

#include <string>
#include <string_view>

namespace varnock::ui::detail {

std::wstring widen(std::string_view gbk);
std::string narrow(std::wstring_view wide);

}  // namespace varnock::ui::detail
