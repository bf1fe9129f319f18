// Feeds arbitrary response header blocks, bodies, caller headers and cookies through a whole
// request, over a platform that answers with them. Input: one option byte, then the parts
// separated by "\0\0": response header block, body, caller headers, cookies, held cookies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/request/request_engine.h"

namespace {

using namespace varnock;

// Every step before the response succeeds whatever it is given, so the input bytes get as far as
// the response handling. The one failure it can produce is in reading the body.
class ScriptedPlatform final : public HttpPlatform {
 public:
  ScriptedPlatform(Text headers, Bytes body, bool failRead)
      : headers_(std::move(headers)), body_(std::move(body)), failRead_(failRead) {}

  bool isSupported() override { return true; }
  // Ignores the URL and returns fixed parts; this fuzzer does not exercise URL parsing.
  bool crackUrl(const Text&, UrlParts& parts) override {
    parts = {"srv", 80, "/", "", false};
    return true;
  }
  bool openSession(const Text&) override { return true; }
  bool setTimeouts(int) override { return true; }
  bool connect(const Text&, int) override { return true; }
  bool openRequest(const Text&, const Text&, bool) override { return true; }
  bool setCredentials(CredentialTarget, const Text&, const Text&) override { return true; }
  bool setOption(unsigned long, unsigned long) override { return true; }
  bool addRequestHeaders(const Text&) override { return true; }
  bool sendRequest(const Bytes&) override { return true; }
  bool receiveResponse() override { return true; }
  // Offers at most 7 bytes at a time so that the body arrives in pieces. A 20-byte body, read as
  // offered, comes as 7, 7, 6 and then 0, which marks its end.
  bool queryDataAvailable(unsigned long& available) override {
    available = static_cast<unsigned long>(std::min<std::size_t>(body_.size() - at_, 7));
    return true;
  }
  bool readData(unsigned long size, Bytes& body) override {
    // The first read still succeeds, so the failure strikes after part of the body has been
    // delivered.
    if (failRead_ && at_ > 0) return false;
    body.append(body_.data() + at_, std::min<std::size_t>(size, body_.size() - at_));
    at_ += size;
    return true;
  }
  bool queryRawHeaders(Text& block) override {
    block = headers_;
    return true;
  }
  void closeAll() override {}
  void processPendingEvents() override {}

 private:
  Text headers_;
  Bytes body_;
  bool failRead_;
  std::size_t at_ = 0;
};

// Cuts at the first four separators at most; any later ones stay inside the fifth part.
std::vector<std::string> parts(std::string_view data) {
  std::vector<std::string> out;
  while (out.size() < 4) {
    // The explicit length is needed: built from the bare literal, the view would end at its first
    // zero and be empty.
    const std::size_t at = data.find(std::string_view("\0\0", 2));
    if (at == std::string_view::npos) break;
    out.emplace_back(data.substr(0, at));
    data.remove_prefix(at + 2);
  }
  out.emplace_back(data);
  // Pads short inputs with empty strings so that p[0] to p[4] can be indexed for any input.
  out.resize(5);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The low three bits pick the method and the higher ones are switches. For example 0x49 is 64 +
  // 8 + 1: method 1, headers completed, and a body read that fails midway.
  const std::uint8_t options = data[0];
  const std::vector<std::string> p =
      parts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  WebRequestInput in;
  in.url = "http://srv/";
  in.method = options & 7;
  in.headers = p[2];
  in.cookies = p[3];
  in.completeHeaders = (options & 8) != 0;
  in.normalizeNames = (options & 16) != 0;
  in.autoMergeCookies = (options & 32) != 0;
  WebRequestOutput out;
  // Set before the run, so the request starts with cookies already held.
  out.returnedCookies = p[4];
  ScriptedPlatform platform(p[0], bytesOf(p[1]), (options & 64) != 0);
  (void)runWebRequest(platform, in, out);
  return 0;
}
