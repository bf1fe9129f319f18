// The WinHTTP side of one web request: each step of HttpPlatform is one WinHTTP call on the
// handles this object owns. One object per request; it is not shared between threads.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "platform/base/unique_handle.h"
#include "platform/winhttp/winhttp_calls.h"
#include "web/request/request_engine.h"

namespace varnock {

inline void closeWinHttpHandle(HINTERNET handle) { winhttp::WinHttpCloseHandle(handle); }
using UniqueWinHttpHandle = UniqueHandle<HINTERNET, closeWinHttpHandle>;

class WinHttpPlatform final : public HttpPlatform {
 public:
  WinHttpPlatform() = default;
  ~WinHttpPlatform() override { closeAll(); }
  WinHttpPlatform(const WinHttpPlatform&) = delete;
  WinHttpPlatform& operator=(const WinHttpPlatform&) = delete;

  bool isSupported() override;
  bool crackUrl(const Text& url, UrlParts& parts) override;
  bool openSession(const Text& proxyName) override;
  bool setTimeouts(int milliseconds) override;
  bool connect(const Text& host, int port) override;
  bool openRequest(const Text& verb, const Text& objectName, bool secure) override;
  bool setCredentials(CredentialTarget target, const Text& userName, const Text& password) override;
  bool setOption(unsigned long option, unsigned long value) override;
  bool addRequestHeaders(const Text& block) override;
  bool sendRequest(const Bytes& body) override;
  bool receiveResponse() override;
  bool queryDataAvailable(unsigned long& available) override;
  bool readData(unsigned long size, Bytes& body) override;
  bool queryRawHeaders(Text& block) override;
  void closeAll() override;
  void processPendingEvents() override;
  bool pastReadDeadline() override;

 private:
  unsigned long long started_ = 0;  // tick count when the session was opened
  UniqueWinHttpHandle session_;
  UniqueWinHttpHandle connection_;
  UniqueWinHttpHandle request_;
  int timeoutMs_ = 0;
};

}  // namespace varnock
