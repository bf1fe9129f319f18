// The steps of one web request, in order, over a narrow platform interface. The WinHTTP
// executor (platform/winhttp) implements the interface; tests drive the steps with a fake.
#pragma once

#include "text/text.h"
#include "web/fetch/page_limits.h"

namespace varnock {

// The parts of a URL as the platform splits it (texts in GBK).
struct UrlParts {
  Text host;
  int port = 0;
  Text path;
  Text extra;  // the query, with its "?"
  bool secure = false;
};

enum class CredentialTarget { server = 0, proxy = 1 };

// Option numbers and values of the request handle (the WinHTTP values).
inline constexpr unsigned long kOptionDisableFeature = 63;
inline constexpr unsigned long kOptionEnableFeature = 79;
inline constexpr unsigned long kDisableCookies = 1;
inline constexpr unsigned long kDisableRedirects = 2;
inline constexpr unsigned long kEnableSslRevocation = 1;

// One request's platform: owns the session, connection and request it opens. Every call
// returns false on failure. closeAll closes the request, connection and session (those that
// are open), in that order.
class HttpPlatform {
 public:
  virtual ~HttpPlatform() = default;
  virtual bool isSupported() = 0;
  virtual bool crackUrl(const Text& url, UrlParts& parts) = 0;
  // An empty proxyName means a direct connection.
  virtual bool openSession(const Text& proxyName) = 0;
  // The same timeout for resolving, connecting, sending and receiving.
  virtual bool setTimeouts(int milliseconds) = 0;
  virtual bool connect(const Text& host, int port) = 0;
  virtual bool openRequest(const Text& verb, const Text& objectName, bool secure) = 0;
  // Basic scheme.
  virtual bool setCredentials(CredentialTarget target, const Text& userName,
                              const Text& password) = 0;
  virtual bool setOption(unsigned long option, unsigned long value) = 0;
  virtual bool addRequestHeaders(const Text& block) = 0;
  virtual bool sendRequest(const Bytes& body) = 0;
  virtual bool receiveResponse() = 0;
  virtual bool queryDataAvailable(unsigned long& available) = 0;
  // Appends what was read.
  virtual bool readData(unsigned long size, Bytes& body) = 0;
  virtual bool queryRawHeaders(Text& block) = 0;
  virtual void closeAll() = 0;
  // Lets the calling thread's pending window events run (they may start requests of their own).
  virtual void processPendingEvents() = 0;
  // True once the body has been read for kPageReadDeadlineMs since the request began.
  virtual bool pastReadDeadline() { return false; }
};

// The longest one webRequest can take with the default timeout, whatever the server does: the
// resolve, connect, send and receive phases, reading until the page's deadline, one last wait
// for data, and time for the platform's own work. A caller's own timeoutSeconds scales it.
inline constexpr int kDefaultPhaseTimeoutMs = 30000;
inline constexpr int kWebRequestBoundMs = 5 * kDefaultPhaseTimeoutMs + kPageReadDeadlineMs + 5000;

struct WebRequestInput {
  Text url;
  int method = 0;
  Text postText;
  Text cookies;
  Text headers;
  bool noRedirect = false;
  Text userName;
  Text password;
  Text proxy;
  Text proxyUserName;
  Text proxyPassword;
  int timeoutSeconds = 0;
  bool autoMergeCookies = true;
  bool completeHeaders = true;
  Bytes postBytes;
  bool normalizeNames = true;
};

// The out-parameters. They start as the caller's values and are written only where a request
// gets far enough (returnedCookies gets the response's cookies appended).
struct WebRequestOutput {
  Text returnedCookies;
  Text returnedHeaders;
  Text location;
  Text status;
  Bytes responseBytes;
};

// Runs the request; returns the page text (empty when no response headers were read).
[[nodiscard]] Text runWebRequest(HttpPlatform& platform, const WebRequestInput& in,
                                 WebRequestOutput& out);

}  // namespace varnock
