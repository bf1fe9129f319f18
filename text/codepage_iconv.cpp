// Code-page tables from the host's iconv.
#include <iconv.h>

#include <cerrno>

#include "text/codepage_backend.h"

namespace varnock::codepage_backend {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Whole input or nothing: false on any sequence the target or source lacks.
  bool run(const char* input, std::size_t size, std::string& out) {
    out.clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    char* in = const_cast<char*>(input);
    std::size_t inLeft = size;
    char buffer[4096];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
      // iconv counts irreversible conversions; a strict conversion has none.
      if (r != static_cast<std::size_t>(-1) && r > 0) return false;
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
      return false;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

const char* iconvName(unsigned codePage) {
  switch (codePage) {
    case kGbk:
      return "CP936";
    case kBig5:
      return "BIG5";
    default:
      return nullptr;
  }
}

// Opening a converter costs far more than converting one character, and the fallback paths
// convert character by character: keep one converter per direction and thread.
Converter& decoderFor(unsigned codePage) {
  if (codePage == kBig5) {
    thread_local Converter big5("UTF-16LE", "BIG5");
    return big5;
  }
  thread_local Converter gbk("UTF-16LE", "CP936");
  return gbk;
}

}  // namespace

bool decodeStrict(unsigned codePage, std::string_view bytes, std::u16string& out) {
  if (iconvName(codePage) == nullptr) return false;
  Converter& converter = decoderFor(codePage);
  std::string raw;
  if (!converter.valid() || !converter.run(bytes.data(), bytes.size(), raw)) return false;
  out.resize(raw.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                   (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  }
  return true;
}

bool encodeGbkStrict(std::u16string_view utf16, std::string& out) {
  std::string raw(utf16.size() * 2, '\0');
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    raw[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  thread_local Converter converter("CP936", "UTF-16LE");
  return converter.valid() && converter.run(raw.data(), raw.size(), out);
}

}  // namespace varnock::codepage_backend
