#include "text/codepage_table.h"

#include <string>

#include "text/codepage_backend.h"

namespace varnock {
namespace {

// Trail bytes 0x40..0xFE but 0x7F: with a lead byte 0x81..0xFE, the code page's characters.
constexpr int kTrailsPerRow = 190;

}  // namespace

GbkPairTable& GbkPairTable::get() {
  static GbkPairTable* table = new GbkPairTable();  // lives for the whole process
  return *table;
}

// One call per lead byte decodes its whole row of characters. A row the platform refuses
// somewhere, and the pairs outside the rows (which text that is not GBK holds), are looked up
// pair by pair when first met.
GbkPairTable::GbkPairTable() {
  for (auto& unit : units_) unit.store(kUnknown, std::memory_order_relaxed);
  std::string row;
  std::u16string decoded;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    row.clear();
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      row.push_back(static_cast<char>(lead));
      row.push_back(static_cast<char>(trail));
    }
    // A stateless double-byte code page decodes a row of valid characters one unit each.
    if (!codepage_backend::decodeStrict(codepage_backend::kGbk, row, decoded) ||
        decoded.size() != kTrailsPerRow)
      continue;
    size_t k = 0;
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (trail != 0x7F) slot(lead, trail).store(decoded[k++], std::memory_order_relaxed);
  }
}

char16_t GbkPairTable::lookUp(unsigned char lead, unsigned char trail) {
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::u16string unit;
  char16_t found = 0;
  if (lead >= 0x80 &&
      codepage_backend::decodeStrict(codepage_backend::kGbk, std::string_view(bytes, 2), unit) &&
      unit.size() == 1)
    found = unit[0];
  // Threads that race here store the same value.
  if (lead >= 0x80) slot(lead, trail).store(found, std::memory_order_relaxed);
  return found;
}

}  // namespace varnock
