// The program's full HTTP client over WinHTTP. Returns the response body as GBK text
// (re-decoded when the page declares another character set). The request's parameters are the
// fields of WebRequestInput with their defaults:
//   webRequest({.url = searchUrl, .timeoutSeconds = 10});
// `out` (null when the caller wants none of it) reports cookies, headers, the redirect target,
// the status ("200 OK" or a numbered error text "700 ..." to "713 ...") and the raw body. Its
// fields start as the caller's values and are written only when the request gets far enough to
// produce them; returnedCookies receives the response's cookies after what it already holds.
//
// The calling thread's pending window messages are dispatched between the steps, so a handler
// may start another request while this one waits; that request completes inside this one.
#pragma once

#include "text/text.h"
#include "web/request/request_engine.h"

namespace varnock {

Text webRequest(const WebRequestInput& in, WebRequestOutput* out = nullptr);

}  // namespace varnock
