#include "platform/winhttp/web_request.h"

#include "platform/winhttp/winhttp_platform.h"
#include "web/request/request_engine.h"

namespace varnock {

namespace {

template <typename T>
void copyOut(T* target, const T& value) {
  if (target != nullptr) *target = value;
}

template <typename T>
T valueOf(const T* source) {
  return source != nullptr ? *source : T();
}

}  // namespace

Text webRequest(const Text& url, int method, const Text& postText, const Text& cookies,
                Text* returnedCookies, const Text& headers, Text* returnedHeaders, bool noRedirect,
                const Text& userName, const Text& password, const Text& proxy,
                const Text& proxyUserName, const Text& proxyPassword, int timeoutSeconds,
                Text* location, Text* status, Bytes* responseBytes, bool autoMergeCookies,
                bool completeHeaders, const Bytes& postBytes, bool normalizeNames) {
  WebRequestInput in;
  in.url = url;
  in.method = method;
  in.postText = postText;
  in.cookies = cookies;
  in.headers = headers;
  in.noRedirect = noRedirect;
  in.userName = userName;
  in.password = password;
  in.proxy = proxy;
  in.proxyUserName = proxyUserName;
  in.proxyPassword = proxyPassword;
  in.timeoutSeconds = timeoutSeconds;
  in.autoMergeCookies = autoMergeCookies;
  in.completeHeaders = completeHeaders;
  in.postBytes = postBytes;
  in.normalizeNames = normalizeNames;

  // The out values start as the caller's, so that what the request does not reach stays so.
  WebRequestOutput out;
  out.returnedCookies = valueOf(returnedCookies);
  out.returnedHeaders = valueOf(returnedHeaders);
  out.location = valueOf(location);
  out.status = valueOf(status);
  out.responseBytes = valueOf(responseBytes);

  Text page;
  {
    WinHttpPlatform platform;
    page = runWebRequest(platform, in, out);
  }

  copyOut(returnedCookies, out.returnedCookies);
  copyOut(returnedHeaders, out.returnedHeaders);
  copyOut(location, out.location);
  copyOut(status, out.status);
  copyOut(responseBytes, out.responseBytes);
  return page;
}

}  // namespace varnock
