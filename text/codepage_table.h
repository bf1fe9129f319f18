// The two-byte characters of the platform's code page 936 (GBK) as a table made once per
// process, for conversions that go character by character over whole pages: a look-up per
// character instead of a call into the platform per text.
#pragma once

#include <atomic>

namespace varnock {

class GbkPairTable {
 public:
  // The table, made on first use; safe to use from any thread.
  static GbkPairTable& get();

  // The one UTF-16 unit that the bytes lead (0x80 or above) and trail decode to together in
  // code page 936, or 0 when the platform does not decode them strictly to exactly one unit.
  char16_t unit(unsigned char lead, unsigned char trail) {
    const char16_t known = slot(lead, trail).load(std::memory_order_relaxed);
    return known != kUnknown ? known : lookUp(lead, trail);
  }

 private:
  // Not looked up yet: no character of code page 936 decodes to U+FFFF.
  static constexpr char16_t kUnknown = 0xFFFF;

  GbkPairTable();
  char16_t lookUp(unsigned char lead, unsigned char trail);
  std::atomic<char16_t>& slot(unsigned lead, unsigned trail) {
    return units_[((lead - 0x80) & 0x7F) << 8 | trail];
  }

  std::atomic<char16_t> units_[128 * 256];
};

}  // namespace varnock
