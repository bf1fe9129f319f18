// Status texts that webRequest writes to its status out-parameter when a step fails.
// Every other status is the response's own status line (for example "200 OK").
#pragma once

namespace varnock::status {

inline constexpr const char* kNoWinHttp = "700 当前系统不支持WinHttp服务!";
inline constexpr const char* kBadUrl = "701 解析URL地址失败!";
inline constexpr const char* kNoSession = "702 创建WinHttp会话失败!";
inline constexpr const char* kNoConnection = "703 创建WinHttp连接失败!";
inline constexpr const char* kNoRequest = "704 创建WinHttp请求失败!";
inline constexpr const char* kTimeoutsRefused = "705 设置超时时间失败!";
inline constexpr const char* kCredentialsRefused = "707 设置代理凭证失败!";
inline constexpr const char* kCookieOptionRefused = "708 禁止自动设置Cookies失败!";
inline constexpr const char* kRedirectOptionRefused = "709 重定向设置失败!";
inline constexpr const char* kHeadersRefused = "710 设置协议头失败!";
inline constexpr const char* kSendFailed = "711 发送请求失败!";
inline constexpr const char* kNoResponse = "712 服务器未响应!";
inline constexpr const char* kReadFailed = "713 读取数据失败!";

}  // namespace varnock::status
