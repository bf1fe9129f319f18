// Maps arbitrary bytes with a heap-backed platform: nothing may read or write outside the buffer
// or the image, whatever the headers claim. An input with its first byte odd patches a complete
// image (relocations, imports, exports) instead, so that the walks behind the headers are reached;
// an input that begins with "MZ" is mapped as it is, like the real DLLs the corpus starts from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "appearance/module/memory_module.h"
#include "tests/appearance/module/fake_module_platform.h"
#include "tests/appearance/module/pe_builder.h"

namespace {

using varnock::testing::PeBuilder;

std::vector<std::uint8_t> templateImage(bool wide) {
  PeBuilder b(wide);
  b.entryPoint = 0x1000;
  b.put32(0x1020, 0x10001000);
  b.put32(0x1800, 0x1000);
  b.put32(0x1804, 12);
  b.put16(0x1808, static_cast<std::uint16_t>((wide ? 10 : 3) << 12 | 0x20));
  b.setDirectory(5, 0x1800, 12);
  b.put32(0x1200 + 12, 0x1300);
  b.put32(0x1200 + 16, 0x1400);
  b.putText(0x1300, "KERNEL32.dll");
  b.putPointer(0x1400, 0x1500);
  b.putPointer(0x1400 + (wide ? 8 : 4), (wide ? 0x8000000000000000ull : 0x80000000ull) | 3);
  b.putText(0x1502, "Sleep");
  b.setDirectory(1, 0x1200, 40);
  b.put32(0x1600 + 16, 1);
  b.put32(0x1600 + 20, 2);
  b.put32(0x1600 + 24, 2);
  b.put32(0x1600 + 28, 0x1700);
  b.put32(0x1600 + 32, 0x1780);
  b.put32(0x1600 + 36, 0x17C0);
  b.put32(0x1700, 0x1000);
  b.put32(0x1704, 0x1010);
  b.put32(0x1780, 0x1900);
  b.put32(0x1784, 0x1910);
  b.put16(0x17C2, 1);
  b.putText(0x1900, "DllMain");
  b.putText(0x1910, "SkinH_AttachRes");
  b.setDirectory(0, 0x1600, 0x400);
  b.put8(0x1FFF, 0);
  return b.build();
}

std::uintptr_t answerEverything(const std::string&, const std::string&, std::uintptr_t value) {
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> templates[] = {templateImage(false), templateImage(true)};
  std::vector<std::uint8_t> bytes(data, data + size);
  // A whole DLL (the corpus is seeded with the toolchain's) is mapped as it is.
  const bool wholeImage = size >= 2 && data[0] == 'M' && data[1] == 'Z';
  if (size > 0 && (data[0] & 1) != 0 && !wholeImage) {
    bytes = templates[(data[0] >> 1) & 1];
    for (std::size_t i = 1; i + 2 < size; i += 3) {
      const std::size_t at = (data[i] | data[i + 1] << 8) % bytes.size();
      bytes[at] = data[i + 2];
    }
    if ((data[0] & 4) != 0) {
      bytes.resize(bytes.size() - data[size - 1] * 8 % bytes.size());
    }
  }
  varnock::testing::FakeModulePlatform platform;
  platform.maxSize = 0x400000;
  platform.libraries["KERNEL32.dll"] = 1;
  platform.procedures[{1, "Sleep"}] = 0x5000;
  platform.ordinals[{1, 3}] = 0x5003;
  platform.attachAnswer = size < 2 || (data[1] & 1) == 0;
  varnock::MemoryModule module(platform);
  const bool withResolver = size > 0 && (data[size - 1] & 1) != 0;
  if (module.loadImage(bytes.data(), bytes.size(), withResolver ? answerEverything : nullptr,
                       0x1234)) {
    for (const char* name : {"SkinH_AttachRes", "DllMain", "1", "2", "Skin", ""}) {
      module.findExport(name);
    }
    module.freeImage();
  }
  return 0;
}
