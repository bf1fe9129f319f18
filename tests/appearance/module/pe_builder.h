/*
 * Collects header fields and section content, then lays them out as a PE file with matching
 * headers. Content is written by RVA through the put functions, which grow the body as needed, and
 * build() turns the current state into bytes without changing it. The defaults give a loadable
 * layout, and every public field can be set to a wrong value on purpose, because build() writes
 * what it is given without validating it. Numbers are copied in the host's byte order, so a
 * little-endian host is assumed.
 */
#pragma once
// Builds small PE32 and PE32+ DLL images in memory for the loader's tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace varnock::testing {

struct ExtraSection {
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  std::vector<std::uint8_t> raw;
  // When set, PointerToRawData is written as given instead of where the raw bytes land.
  bool overridePointer = false;
  std::uint32_t pointerToRawData = 0;
};

// The image's content is written by RVA into `body`, which becomes one section at 0x1000.
class PeBuilder {
 public:
  static constexpr std::uint32_t kBodyRva = 0x1000;
  static constexpr std::uint32_t kFileAlignment = 0x200;

  explicit PeBuilder(bool wide) : wide(wide) {}

  bool wide;
  std::uint64_t imageBase = 0x10000000;
  std::uint16_t characteristics = 0x2002;  // DLL, executable image
  std::uint32_t entryPoint = 0;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t sizeOfImage = 0;  // 0: computed from the sections
  std::uint32_t directoryRva[16] = {};
  std::uint32_t directorySize[16] = {};
  std::vector<std::uint8_t> body;
  // May exceed the body's size to leave a tail with no file data. If it is smaller, the section
  // header shows the smaller value, but the computed image size still covers the whole body.
  std::uint32_t bodyVirtualSize = 0;  // 0: the size of body
  std::vector<ExtraSection> extraSections;

  // Signature, file header and an optional header with 16 directories: 4 + 20 + 240 for PE32+, 4 +
  // 20 + 224 for PE32.
  std::size_t ntHeadersSize() const { return wide ? 264 : 248; }

  void put8(std::uint32_t rva, std::uint8_t value) { at(rva, 1)[0] = value; }
  void put16(std::uint32_t rva, std::uint16_t value) { std::memcpy(at(rva, 2), &value, 2); }
  void put32(std::uint32_t rva, std::uint32_t value) { std::memcpy(at(rva, 4), &value, 4); }
  void put64(std::uint32_t rva, std::uint64_t value) { std::memcpy(at(rva, 8), &value, 8); }
  void putPointer(std::uint32_t rva, std::uint64_t value) {
    wide ? put64(rva, value) : put32(rva, static_cast<std::uint32_t>(value));
  }
  void putText(std::uint32_t rva, const std::string& text) {
    std::memcpy(at(rva, text.size() + 1), text.c_str(), text.size() + 1);
  }
  void setDirectory(int index, std::uint32_t rva, std::uint32_t size) {
    directoryRva[index] = rva;
    directorySize[index] = size;
  }

  std::vector<std::uint8_t> build() const {
    const std::uint32_t lfanew = 64;
    const std::size_t sections = 1 + extraSections.size();
    const std::size_t headers = lfanew + ntHeadersSize() + 40 * sections;
    std::vector<std::uint8_t> out(alignUp(headers, kFileAlignment), 0);
    // The writers index into out on each call instead of keeping a pointer, because adding
    // sections reallocates the buffer.
    auto w16 = [&](std::size_t off, std::uint16_t v) { std::memcpy(&out[off], &v, 2); };
    auto w32 = [&](std::size_t off, std::uint32_t v) { std::memcpy(&out[off], &v, 4); };
    auto w64 = [&](std::size_t off, std::uint64_t v) { std::memcpy(&out[off], &v, 8); };
    w16(0, 0x5A4D);
    w32(60, lfanew);
    w32(lfanew, 0x00004550);
    const std::size_t file = lfanew + 4;
    w16(file, wide ? 0x8664 : 0x14C);
    w16(file + 2, static_cast<std::uint16_t>(sections));
    // SizeOfOptionalHeader leaves out the signature and file header, 24 bytes together, which
    // gives 240 or 224.
    w16(file + 16, static_cast<std::uint16_t>(ntHeadersSize() - 24));
    w16(file + 18, characteristics);
    const std::size_t optional = file + 20;
    w16(optional, wide ? 0x20B : 0x10B);
    w32(optional + 16, entryPoint);
    // PE32+ widens ImageBase to 8 bytes and starts it 4 bytes earlier, in the place where PE32 has
    // BaseOfData.
    if (wide) {
      w64(optional + 24, imageBase);
    } else {
      w32(optional + 28, static_cast<std::uint32_t>(imageBase));
    }
    w32(optional + 32, sectionAlignment);
    w32(optional + 36, kFileAlignment);
    // The directories start later in PE32+ because of its wider fields. The 4 bytes just before
    // them hold the number of entries.
    const std::size_t directories = optional + (wide ? 112 : 96);
    w32(directories - 4, 16);
    for (int i = 0; i < 16; ++i) {
      w32(directories + 8 * i, directoryRva[i]);
      w32(directories + 8 * i + 4, directorySize[i]);
    }
    std::uint32_t imageEnd =
        kBodyRva + static_cast<std::uint32_t>(std::max<std::size_t>(body.size(), bodyVirtualSize));
    auto writeSection = [&](std::size_t index, std::uint32_t va, std::uint32_t vsize,
                            const std::vector<std::uint8_t>& raw, const ExtraSection* extra) {
      const std::size_t header = lfanew + ntHeadersSize() + 40 * index;
      // Taken before the raw bytes are appended, so it is where they will start. It is already a
      // multiple of 0x200, since the headers and each earlier section were padded to that.
      const std::uint32_t pointer = static_cast<std::uint32_t>(out.size());
      if (!raw.empty()) {
        out.insert(out.end(), raw.begin(), raw.end());
        out.resize(alignUp(out.size(), kFileAlignment), 0);
      }
      std::memcpy(&out[header], ".sect\0\0\0", 8);
      w32(header + 8, vsize);
      w32(header + 12, va);
      // The unpadded length is recorded, so 0x80 raw bytes are listed as 0x80 although they take
      // up 0x200 in the file.
      w32(header + 16, static_cast<std::uint32_t>(raw.size()));
      w32(header + 20,
          extra && extra->overridePointer ? extra->pointerToRawData : (raw.empty() ? 0 : pointer));
    };
    writeSection(0, kBodyRva,
                 bodyVirtualSize ? bodyVirtualSize : static_cast<std::uint32_t>(body.size()), body,
                 nullptr);
    for (std::size_t i = 0; i < extraSections.size(); ++i) {
      const ExtraSection& s = extraSections[i];
      writeSection(i + 1, s.virtualAddress, s.virtualSize, s.raw, &s);
      imageEnd = std::max<std::uint32_t>(
          imageEnd,
          s.virtualAddress +
              std::max<std::uint32_t>(s.virtualSize, static_cast<std::uint32_t>(s.raw.size())));
    }
    const std::size_t sizeOfImageAt = optional + 56;
    // An alignment of 0 is replaced by 1 here to avoid dividing by zero in alignUp, while the
    // header still carries the 0.
    w32(sizeOfImageAt, sizeOfImage ? sizeOfImage
                                   : static_cast<std::uint32_t>(alignUp(
                                         imageEnd, sectionAlignment ? sectionAlignment : 1)));
    w32(optional + 60, static_cast<std::uint32_t>(alignUp(headers, kFileAlignment)));
    return out;
  }

 private:
  static std::size_t alignUp(std::size_t value, std::size_t alignment) {
    // Integer division drops the remainder, so 352 with alignment 512 gives 863 / 512 * 512 = 512.
    // The alignment must not be 0.
    return (value + alignment - 1) / alignment * alignment;
  }

  // Grows the body with zeros to cover the range, so the highest write sets its size. The RVA must
  // be at least 0x1000, or the subtraction wraps to a huge offset. The pointer holds only until
  // the next growth, so callers use it at once.
  std::uint8_t* at(std::uint32_t rva, std::size_t length) {
    const std::size_t offset = rva - kBodyRva;
    if (body.size() < offset + length) {
      body.resize(offset + length, 0);
    }
    return &body[offset];
  }
};

}  // namespace varnock::testing
