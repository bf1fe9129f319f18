/*
 * Reads little-endian numbers and text lengths from a byte window and builds the header fields of
 * a PE image from them. The number readers share one bounds-checked template, so an offset outside
 * the window gives an empty optional. readPeHeaders first proves that a whole block lies inside,
 * then dereferences the reads within it, and returns at the first failed check. sectionHeader uses
 * the sizes found there to locate a table entry.
 */
#include "appearance/module/pe_headers.h"

#include <cstring>

namespace varnock {

namespace {

// Assembles the value byte by byte, so neither alignment nor the machine's byte order matters: 0B
// 02 gives 0x020B.
template <typename T>
std::optional<T> readLittleEndian(const ByteView& view, std::uint64_t offset) {
  if (!view.contains(offset, sizeof(T))) {
    return std::nullopt;
  }
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<T>(static_cast<T>(view.data()[offset + i]) << (8 * i));
  }
  return value;
}

}  // namespace

std::optional<std::uint16_t> ByteView::u16(std::uint64_t offset) const {
  return readLittleEndian<std::uint16_t>(*this, offset);
}

std::optional<std::uint32_t> ByteView::u32(std::uint64_t offset) const {
  return readLittleEndian<std::uint32_t>(*this, offset);
}

std::optional<std::uint64_t> ByteView::u64(std::uint64_t offset) const {
  return readLittleEndian<std::uint64_t>(*this, offset);
}

std::optional<std::size_t> ByteView::textLength(std::uint64_t offset) const {
  // Past this test at least one byte is left, so the subtraction below cannot wrap.
  if (offset >= size_) {
    return std::nullopt;
  }
  const void* end = std::memchr(data_ + offset, 0, size_ - offset);
  if (end == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (data_ + offset));
}

HeaderReading readPeHeaders(ByteView bytes) {
  HeaderReading reading;
  PeHeaders& h = reading.headers;
  if (bytes.size() < kDosHeaderSize) {
    reading.check = HeaderCheck::tooShortForDosHeader;
    return reading;
  }
  if (*bytes.u16(0) != 0x5A4D) {
    reading.check = HeaderCheck::noDosSignature;
    return reading;
  }
  h.lfanew = *bytes.u32(60);
  const std::uint64_t nt = h.lfanew;
  if (!bytes.contains(nt, kNtHeadersSize32)) {
    reading.check = HeaderCheck::tooShortForNtHeaders;
    return reading;
  }
  if (*bytes.u32(nt) != 0x00004550) {
    reading.check = HeaderCheck::noPeSignature;
    return reading;
  }
  const std::uint64_t file = nt + 4;
  const std::uint64_t optional = file + 20;
  // The PE32 size checked above already covers the magic. The PE32+ headers are 16 bytes longer,
  // so they need their own check before any field is dereferenced.
  h.wide = *bytes.u16(optional) == 0x20B;
  if (h.wide && !bytes.contains(nt, kNtHeadersSize64)) {
    reading.check = HeaderCheck::tooShortForNtHeaders;
    return reading;
  }
  h.numberOfSections = *bytes.u16(file + 2);
  h.characteristics = *bytes.u16(file + 18);
  h.addressOfEntryPoint = *bytes.u32(optional + 16);
  h.imageBase = h.wide ? *bytes.u64(optional + 24) : *bytes.u32(optional + 28);
  h.sectionAlignment = *bytes.u32(optional + 32);
  h.sizeOfImage = *bytes.u32(optional + 56);
  const std::uint64_t directories = optional + (h.wide ? 112 : 96);
  auto directory = [&](int index) {
    return DataDirectory{*bytes.u32(directories + 8 * index),
                         *bytes.u32(directories + 8 * index + 4)};
  };
  h.exportDirectory = directory(0);
  h.importDirectory = directory(1);
  h.relocationDirectory = directory(5);
  // Tested only after the fields are filled, because hasPeSignatures promises filled fields for
  // this failure and the next one.
  if ((h.characteristics & kFileExecutableImage) == 0) {
    reading.check = HeaderCheck::notExecutable;
    return reading;
  }
  if (h.headersSize() > bytes.size()) {
    reading.check = HeaderCheck::tooShortForSectionTable;
    return reading;
  }
  return reading;
}

// With lfanew 128 in a PE32 image, section 2 starts at 128 + 248 + 2 * 40 = 456. A field outside
// `bytes` reads as 0.
SectionHeader sectionHeader(ByteView bytes, const PeHeaders& headers, std::size_t index) {
  const std::uint64_t at =
      std::uint64_t{headers.lfanew} + headers.ntHeadersSize() + kSectionHeaderSize * index;
  SectionHeader section;
  section.virtualSize = bytes.u32(at + 8).value_or(0);
  section.virtualAddress = bytes.u32(at + 12).value_or(0);
  section.sizeOfRawData = bytes.u32(at + 16).value_or(0);
  section.pointerToRawData = bytes.u32(at + 20).value_or(0);
  return section;
}

}  // namespace varnock
