// The program's full HTTP client over WinHTTP. Returns the response body as GBK text
// (re-decoded when the page declares another character set); the out-parameters (null when
// the caller does not want them) report cookies, headers, the redirect target, the status
// ("200 OK" or a numbered error text "700 ..." to "713 ...") and the raw body. An out-parameter
// is written only when the request gets far enough to produce it; returnedCookies receives the
// response's cookies after what it already holds.
//
// The calling thread's pending window messages are dispatched between the steps, so a handler
// may start another request while this one waits; that request completes inside this one.
#pragma once

#include "text/text.h"

namespace varnock {

Text webRequest(const Text& url, int method = 0, const Text& postText = {},
                const Text& cookies = {}, Text* returnedCookies = nullptr, const Text& headers = {},
                Text* returnedHeaders = nullptr, bool noRedirect = false, const Text& userName = {},
                const Text& password = {}, const Text& proxy = {}, const Text& proxyUserName = {},
                const Text& proxyPassword = {}, int timeoutSeconds = 0, Text* location = nullptr,
                Text* status = nullptr, Bytes* responseBytes = nullptr,
                bool autoMergeCookies = true, bool completeHeaders = true,
                const Bytes& postBytes = {}, bool normalizeNames = true);

}  // namespace varnock
