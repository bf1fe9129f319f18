#pragma once
// Reading the headers of a PE image (PE32 or PE32+), every field bounds-checked against the
// bytes that hold it.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace varnock {

// A read-only window onto bytes; every read says whether it stayed inside.
class ByteView {
 public:
  ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  std::optional<std::uint16_t> u16(std::uint64_t offset) const;
  std::optional<std::uint32_t> u32(std::uint64_t offset) const;
  std::optional<std::uint64_t> u64(std::uint64_t offset) const;
  // Length of the NUL-terminated text at `offset`, when its NUL lies inside.
  std::optional<std::size_t> textLength(std::uint64_t offset) const;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

struct DataDirectory {
  std::uint32_t virtualAddress = 0;
  std::uint32_t size = 0;
};

struct SectionHeader {
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
};

inline constexpr std::uint16_t kFileExecutableImage = 0x0002;
inline constexpr std::uint16_t kFileDll = 0x2000;
inline constexpr std::size_t kDosHeaderSize = 64;
inline constexpr std::size_t kNtHeadersSize32 = 248;
inline constexpr std::size_t kNtHeadersSize64 = 264;
inline constexpr std::size_t kSectionHeaderSize = 40;

struct PeHeaders {
  bool wide = false;  // PE32+ (optional header magic 0x20B)
  std::uint32_t lfanew = 0;
  std::uint16_t numberOfSections = 0;
  std::uint16_t characteristics = 0;
  std::uint32_t addressOfEntryPoint = 0;
  std::uint64_t imageBase = 0;
  std::uint32_t sectionAlignment = 0;
  std::uint32_t sizeOfImage = 0;
  DataDirectory exportDirectory;
  DataDirectory importDirectory;
  DataDirectory relocationDirectory;

  std::size_t ntHeadersSize() const { return wide ? kNtHeadersSize64 : kNtHeadersSize32; }
  // The DOS header up to e_lfanew, the NT headers and the section table.
  std::uint64_t headersSize() const {
    return std::uint64_t{lfanew} + ntHeadersSize() + kSectionHeaderSize * numberOfSections;
  }
};

// Why the headers were refused; tests tell the checks apart with it.
enum class HeaderCheck {
  ok,
  tooShortForDosHeader,
  noDosSignature,
  tooShortForNtHeaders,
  noPeSignature,
  notExecutable,
  tooShortForSectionTable,
};

struct HeaderReading {
  HeaderCheck check = HeaderCheck::ok;
  PeHeaders headers;
};

// True when the "MZ" and "PE" signatures were found (the fields are then read, even when a
// later check failed).
inline bool hasPeSignatures(HeaderCheck check) {
  return check == HeaderCheck::ok || check == HeaderCheck::notExecutable ||
         check == HeaderCheck::tooShortForSectionTable;
}

// Checks, in order: the DOS header, "MZ", the NT headers, "PE\0\0", the executable flag and the
// section table, each against `bytes`. An optional header magic of 0x20B selects the PE32+
// layout; anything else is read as PE32.
HeaderReading readPeHeaders(ByteView bytes);

// Section `index` (0-based) of the table that follows the NT headers; call only after
// readPeHeaders accepted the same bytes.
SectionHeader sectionHeader(ByteView bytes, const PeHeaders& headers, std::size_t index);

}  // namespace varnock
