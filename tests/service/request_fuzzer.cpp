// Any bytes as one connection's requests to the service: every answer is well formed, and
// nothing outside the content folder is ever served.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "service/content_service.h"

namespace {

using varnock::service::ContentService;
using varnock::service::ServiceOptions;

constexpr const char* kSecret = "not-to-be-served";

ContentService& service() {
  static ContentService* const instance = [] {
    const std::string root =
        std::filesystem::temp_directory_path().string() + "/varnock-request-fuzzer";
    const std::string folder = root + "/content";
    std::filesystem::create_directories(folder + "/test");
    // Beside the content folder and inside it under a name that is not served.
    std::ofstream(root + "/secret.txt") << kSecret;
    std::ofstream(folder + "/secret.txt") << kSecret;
    std::ofstream(folder + "/index.html") << "#1.1#";
    std::ofstream(folder + "/test/mx.txt") << "ASDaAbAcAdAeAfASD";
    ServiceOptions options;
    options.contentFolder = folder;
    // The peer is trusted, so the forwarded-address headers are read too.
    options.trustedProxies = {"127.0.0.2"};
    return new ContentService(options, [](const std::string&) {});
  }();
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string answers = service().answerBytes(bytes, "127.0.0.2");
  if (!answers.empty() && answers.rfind("HTTP/1.1 ", 0) != 0) {
    std::abort();
  }
  if (answers.find(kSecret) != std::string::npos) {
    std::abort();
  }
  return 0;
}
