#include "platform/winhttp/web_request.h"

#include "platform/winhttp/winhttp_platform.h"
#include "web/request/request_engine.h"

namespace varnock {

Text webRequest(const WebRequestInput& in, WebRequestOutput* out) {
  // The out values start as the caller's, so that what the request does not reach stays so.
  WebRequestOutput unwanted;
  WinHttpPlatform platform;
  return runWebRequest(platform, in, out != nullptr ? *out : unwanted);
}

}  // namespace varnock
