// The loader on images built here, with a platform that records what it is asked.
#include "appearance/module/memory_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/appearance/module/fake_module_platform.h"
#include "tests/appearance/module/pe_builder.h"

namespace varnock {
namespace {

using testing::FakeModulePlatform;
using testing::PeBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kTakenBase = 0x10000000;  // never available from the fake platform
// The builder sets e_lfanew to 64, and the 4-byte PE signature and 20-byte file header follow, so
// the optional header starts at file offset 88. The damage functions below add field offsets to
// this, such as 16 for the entry point, 32 for SectionAlignment and 56 for SizeOfImage; these
// three are the same in PE32 and PE32+.
constexpr std::size_t kOptionalHeader = 64 + 24;

const bool kForms[] = {false, true};
const char* formName(bool wide) { return wide ? "PE32+" : "PE32"; }

bool load(MemoryModule& module, const Bytes& bytes, ImportResolver resolver = nullptr,
          std::uintptr_t value = 0) {
  return module.loadImage(bytes.data(), bytes.size(), resolver, value);
}

// Patches a finished file at a file offset, unlike the builder's put functions, which take RVAs.
// The caller must leave four bytes of room, since the offset is not checked.
void write32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(&bytes[offset], &value, 4);
}
void write16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  std::memcpy(&bytes[offset], &value, 2);
}

// Image addresses from the fake platform are readable in this process, so a test can pass image
// base plus RVA straight in. Copying the bytes avoids any demand on alignment.
std::uint32_t read32(std::uintptr_t address) {
  std::uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), 4);
  return value;
}

std::uint64_t read64(std::uintptr_t address) {
  std::uint64_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), 8);
  return value;
}

// An import thunk or pointer field is 8 bytes in PE32+ and 4 in PE32. Reading 8 bytes from a PE32
// table would mix in the neighbouring slot.
std::uint64_t readThunk(bool wide, std::uintptr_t address) {
  return wide ? read64(address) : read32(address);
}

// The body covers 0x1000 to 0x1FFF, so with the builder's default alignment the image is 0x2000
// bytes long. Many damage cases below place data against that end, for example at 0x1FFC, and stop
// testing the boundary if this size changes.
PeBuilder plainDll(bool wide, std::uint64_t imageBase) {
  PeBuilder builder(wide);
  builder.imageBase = imageBase;
  builder.entryPoint = 0x1000;
  builder.put8(0x1000, 0xC3);
  builder.put8(0x1FFF, 0);  // the body fills one page
  return builder;
}

// Each case damages one thing in an otherwise loadable file. Zero reservations shows that the
// refusal came from checking the headers, before the platform was asked for any memory.
TEST(MemoryModuleTest, RefusesMalformedHeadersWithoutAllocatingMemory) {
  struct Case {
    const char* name;
    std::function<void(Bytes&, std::size_t ntSize)> damage;
  };
  // Several cases sit one step past a limit: 63 bytes is one short of the DOS header, and nt + 39
  // is one short of the single 40-byte section header. The 0xFFFFFFF0 length catches 32-bit sums:
  // added to the data offset 0x200 it wraps to 0x1F0, which would look as if it fits.
  const Case cases[] = {
      {"63 bytes", [](Bytes& b, std::size_t) { b.resize(63); }},
      {"no MZ", [](Bytes& b, std::size_t) { b[0] = 'X'; }},
      {"cut inside the NT headers", [](Bytes& b, std::size_t nt) { b.resize(64 + nt - 1); }},
      {"e_lfanew far beyond the buffer",
       [](Bytes& b, std::size_t) { write32(b, 60, 0xFFFFFFF0u); }},
      {"no PE signature", [](Bytes& b, std::size_t) { b[66] = 1; }},
      {"not an executable image", [](Bytes& b, std::size_t) { write16(b, 64 + 4 + 18, 0x2000); }},
      {"section table cut off", [](Bytes& b, std::size_t nt) { b.resize(64 + nt + 39); }},
      {"section count beyond the buffer",
       [](Bytes& b, std::size_t) { write16(b, 64 + 4 + 2, 0xFFFF); }},
      {"SectionAlignment 0", [](Bytes& b, std::size_t) { write32(b, kOptionalHeader + 32, 0); }},
      {"section data beyond the buffer",
       [](Bytes& b, std::size_t nt) {
         // Offset 20 of the section header is PointerToRawData. Pointing it at the file's end
         // leaves no bytes for a section that still claims 0x1000.
         write32(b, 64 + nt + 20, static_cast<std::uint32_t>(b.size()));
       }},
      {"section data length overflowing",
       [](Bytes& b, std::size_t nt) { write32(b, 64 + nt + 16, 0xFFFFFFF0u); }},
      {"entry point outside the image",
       [](Bytes& b, std::size_t) { write32(b, kOptionalHeader + 16, 0x100000); }},
      {"image of 3 GB",
       [](Bytes& b, std::size_t) { write32(b, kOptionalHeader + 56, 0xC0000000u); }},
      {"section placed at 4 GB",
       [](Bytes& b, std::size_t nt) { write32(b, 64 + nt + 12, 0xFFFFF000u); }},
  };
  for (bool wide : kForms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(formName(wide)) + ": " + c.name);
      Bytes bytes = plainDll(wide, kTakenBase).build();
      // The NT headers' size is the 4-byte signature, the 20-byte file header and an optional
      // header of 240 or 224 bytes. The damage functions use it to find the section table at 64 +
      // nt.
      c.damage(bytes, wide ? 264 : 248);
      FakeModulePlatform platform;
      MemoryModule module(platform);
      EXPECT_FALSE(load(module, bytes));
      EXPECT_EQ(module.imageBase(), 0u);
      EXPECT_EQ(platform.reservations, 0);
      EXPECT_TRUE(platform.entryCalls.empty());
    }
  }
}

// The image itself is well formed, so the refusal can only come from the platform's answer about
// this form, and it has to come before memory is reserved.
TEST(MemoryModuleTest, RefusesAnImageFormThePlatformCannotRun) {
  for (bool wide : kForms) {
    SCOPED_TRACE(formName(wide));
    FakeModulePlatform platform;
    (wide ? platform.wideRuns : platform.narrowRuns) = false;
    MemoryModule module(platform);
    EXPECT_FALSE(load(module, plainDll(wide, kTakenBase).build()));
    EXPECT_EQ(platform.reservations, 0);
  }
}

// With the preferred address granted, the relocation delta is zero. The relocation entry for the
// pointer at 0x1010 is valid, yet the pointer must read back exactly as it was written.
TEST(MemoryModuleTest, MapsAtImageBaseCopyingSectionsAndAddingNothing) {
  for (bool wide : kForms) {
    SCOPED_TRACE(formName(wide));
    FakeModulePlatform platform;
    PeBuilder builder = plainDll(wide, platform.preferredAddress());
    builder.putPointer(0x1010, platform.preferredAddress() + 0x1000);
    builder.put32(0x1100, 0x1000);  // relocation block: page, size, one entry, padding
    builder.put32(0x1104, 12);
    // A relocation entry keeps its type in the top 4 bits and the offset within the page in the
    // low 12. For PE32 this gives 3 << 12 | 0x010 = 0x3010, for PE32+ 0xA010.
    builder.put16(0x1108, static_cast<std::uint16_t>((wide ? 10 : 3) << 12 | 0x010));
    builder.setDirectory(5, 0x1100, 12);
    builder.bodyVirtualSize = 0x3000;  // the last two pages have no file data
    // A section at address 0 is never copied: it would land on the headers.
    builder.extraSections.push_back({0, 0x200, Bytes(0x200, 0xEE)});
    // The section holds 0x80 raw bytes but 0x100 virtual ones, so 0x507F is its last copied byte
    // and 0x5080 must be zero. Ending at 0x5100, it also makes the image 0x6000 bytes after
    // rounding up to whole pages.
    builder.extraSections.push_back({0x5000, 0x100, Bytes(0x80, 0xAB)});
    const Bytes bytes = builder.build();

    MemoryModule module(platform);
    ASSERT_TRUE(load(module, bytes));
    const std::uintptr_t image = module.imageBase();
    EXPECT_EQ(image, platform.preferredAddress());
    EXPECT_EQ(module.imageSize(), 0x6000u);
    // The headers must be present in the mapped image too: 64 bytes, the NT headers and three
    // section headers, one for the body and two for the extra sections.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(image), bytes.data(),
                          64 + (wide ? 264 : 248) + 3 * 40),
              0);
    EXPECT_EQ(readThunk(wide, image + 0x1010), platform.preferredAddress() + 0x1000);
    // 0x2FFC lies in the part of the body that has virtual size but no file data, which must read
    // as zero.
    EXPECT_EQ(read32(image + 0x2FFC), 0u);
    EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(image + 0x507F), 0xAB);
    EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(image + 0x5080), 0);
    const std::vector<FakeModulePlatform::EntryCall> attach = {{image + 0x1000, 1}};
    EXPECT_EQ(platform.entryCalls, attach);
  }
}

// The wanted base is refused, so the image lands elsewhere and its addresses must shift by the
// difference. The directory holds two live blocks, a terminator and one more block that must stay
// unread.
TEST(MemoryModuleTest, RelocatesWhenImageBaseIsTaken) {
  struct Case {
    const char* name;
    std::uint16_t type;
    bool wideOnly;  // applied in PE32+ only
    bool eightBytes;
  };
  // Type 3 changes 4 bytes in both forms, type 10 changes 8 bytes but in PE32+ only, and types 0
  // and 5 change nothing. None of them makes the load fail.
  const Case cases[] = {
      {"32-bit address", 3, false, false},
      {"64-bit address", 10, true, true},
      {"padding entry", 0, false, false},
      {"other type", 5, false, false},
  };
  for (bool wide : kForms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(formName(wide)) + ": " + c.name);
      PeBuilder builder = plainDll(wide, kTakenBase);
      // Both halves are nonzero, so a 4-byte fix-up that spills into the upper half, or an 8-byte
      // one that stops short, shows up in the comparison.
      const std::uint64_t original = 0x1111111122222222ull;
      builder.put64(0x1020, original);  // first block, entry at +0x20
      builder.put64(0x1440, original);  // second block's page 0x1400, entry at +0x40
      builder.put64(0x1060, original);  // only named by a block after the terminator
      builder.put32(0x1800, 0x1000);
      // A block's size includes its 8-byte head, so 12 leaves room for two entries. The second, at
      // 0x180A, is left zero and serves as padding, which puts the next block at 0x180C.
      builder.put32(0x1804, 12);
      builder.put16(0x1808, static_cast<std::uint16_t>(c.type << 12 | 0x020));
      builder.put32(0x180C, 0x1400);
      builder.put32(0x1810, 10);
      builder.put16(0x1814, static_cast<std::uint16_t>(c.type << 12 | 0x040));
      builder.put32(0x1816, 0);  // zero page ends the walk
      builder.put32(0x181A, 8);
      builder.put32(0x181E, 0x1000);
      builder.put32(0x1822, 10);
      builder.put16(0x1826, static_cast<std::uint16_t>(c.type << 12 | 0x060));
      // 0x28 bytes reach from 0x1800 to 0x1828, just past the last entry at 0x1826. The block
      // after the terminator is therefore inside the directory, and only the zero page can keep it
      // from being applied.
      builder.setDirectory(5, 0x1800, 0x28);
      FakeModulePlatform platform;
      MemoryModule module(platform);
      ASSERT_TRUE(load(module, builder.build()));
      const std::uintptr_t image = module.imageBase();
      // If the image lands below the wanted base, this wraps as unsigned arithmetic. Adding the
      // wrapped value still gives the right sum modulo 2^64, or modulo 2^32 for the 4-byte case.
      const std::uint64_t delta = image - kTakenBase;
      std::uint64_t expected = original;
      if (!(c.wideOnly && !wide) && c.type != 0 && c.type != 5) {
        // A 4-byte fix-up adds the delta to the low half only and drops the carry, so the upper
        // 0x11111111 stays as it was.
        expected =
            c.eightBytes
                ? original + delta
                : (original & 0xFFFFFFFF00000000ull) |
                      static_cast<std::uint32_t>(static_cast<std::uint32_t>(original) + delta);
      }
      EXPECT_EQ(read64(image + 0x1020), expected);
      EXPECT_EQ(read64(image + 0x1440), expected);
      EXPECT_EQ(read64(image + 0x1060), original);
    }
  }
}

// Here no zero page ends the walk. The second block is valid and directly follows the first, so
// only the directory size of 10 keeps the value at 0x1030 unchanged.
TEST(MemoryModuleTest, RelocationWalkStopsAtTheEndOfItsDirectory) {
  PeBuilder builder = plainDll(false, kTakenBase);
  builder.put32(0x1020, 0x100);
  builder.put32(0x1030, 0x100);
  builder.put32(0x1800, 0x1000);
  builder.put32(0x1804, 10);
  builder.put16(0x1808, 3 << 12 | 0x020);
  builder.put32(0x180A, 0x1000);  // lies after the directory's 10 bytes
  builder.put32(0x180E, 10);
  builder.put16(0x1812, 3 << 12 | 0x030);
  builder.setDirectory(5, 0x1800, 10);
  FakeModulePlatform platform;
  MemoryModule module(platform);
  ASSERT_TRUE(load(module, builder.build()));
  const std::uint32_t delta = static_cast<std::uint32_t>(module.imageBase() - kTakenBase);
  EXPECT_EQ(read32(module.imageBase() + 0x1020), 0x100 + delta);
  EXPECT_EQ(read32(module.imageBase() + 0x1030), 0x100u);
}

// These faults are found only once the image is mapped, so one reservation is expected. It must be
// given back, and the entry point must not have run.
TEST(MemoryModuleTest, MalformedRelocationsFailAndReleaseTheImage) {
  struct Case {
    const char* name;
    std::uint32_t directory;
    std::uint32_t page;
    std::uint32_t blockSize;
    std::uint16_t entry;
  };
  // The image ends at 0x2000. A block of 0x1000 bytes at 0x1800 would reach 0x2800, and a 4-byte
  // target at 0x1000 + 0xFFE = 0x1FFE would reach 0x2002. A block size of 0 would keep a walk on
  // the same block forever if it were accepted.
  const Case cases[] = {
      {"block shorter than its head", 0x1800, 0x1000, 4, 0},
      {"block of size 0", 0x1800, 0x1000, 0, 0},
      {"block running past the image", 0x1800, 0x1000, 0x1000, 0},
      {"target past the image", 0x1800, 0x1000, 10, 3 << 12 | 0xFFE},
      {"target far past the image", 0x1800, 0xFFFFF000u, 10, 3 << 12},
      {"directory past the image", 0x7FFFFFF0u, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeBuilder builder = plainDll(false, kTakenBase);
    builder.bodyVirtualSize = 0x1000;
    builder.put32(0x1800, c.page);
    builder.put32(0x1804, c.blockSize);
    builder.put16(0x1808, c.entry);
    builder.setDirectory(5, c.directory, 0x10);
    FakeModulePlatform platform;
    MemoryModule module(platform);
    EXPECT_FALSE(load(module, builder.build()));
    EXPECT_EQ(module.imageBase(), 0u);
    EXPECT_EQ(platform.reservations, 1);
    EXPECT_FALSE(platform.holdsMemory());
    EXPECT_TRUE(platform.entryCalls.empty());
  }
}

struct ResolverLog {
  std::vector<std::string> calls;
  std::map<std::string, std::uintptr_t> answers;
};

// The loader passes the value through untouched, so it can carry the address of the log, which
// must outlive the load. Returning 0 means no answer and leaves the function to the system.
std::uintptr_t recordingResolver(const std::string& library, const std::string& function,
                                 std::uintptr_t value) {
  auto* log = reinterpret_cast<ResolverLog*>(value);
  log->calls.push_back(library + "!" + function);
  const auto found = log->answers.find(function);
  return found == log->answers.end() ? 0 : found->second;
}

// Two libraries: KERNEL32.dll (Alpha by name, ordinal 6, Beta by name) and other.dll (Gamma).
PeBuilder importingDll(bool wide) {
  // Descriptors are 20 bytes apart, with the library name's RVA at +12 and the thunk table's at
  // +16. The separate lookup table field at +0 stays zero, so the names must be read from the
  // thunk table before its slots are overwritten with addresses.
  PeBuilder builder = plainDll(wide, kTakenBase);
  const std::uint32_t width = wide ? 8 : 4;
  // A thunk with its top bit set imports by ordinal, held in the low 16 bits. Otherwise it is the
  // RVA of a 2-byte hint followed by the name, which is why the texts start at 0x1502, 0x1522 and
  // 0x1542.
  const std::uint64_t ordinalFlag = wide ? 0x8000000000000000ull : 0x80000000ull;
  builder.put32(0x1200 + 12, 0x1300);
  builder.put32(0x1200 + 16, 0x1400);
  builder.put32(0x1214 + 12, 0x1320);
  builder.put32(0x1214 + 16, 0x1480);
  builder.putText(0x1300, "KERNEL32.dll");
  builder.putText(0x1320, "other.dll");
  builder.putPointer(0x1400, 0x1500);
  builder.putPointer(0x1400 + width, ordinalFlag | 6);
  builder.putPointer(0x1400 + 2 * width, 0x1520);
  builder.putPointer(0x1480, 0x1540);
  builder.putText(0x1502, "Alpha");
  builder.putText(0x1522, "Beta");
  builder.putText(0x1542, "Gamma");
  // 60 bytes are two descriptors and a third that is all zero and ends the list. The thunk tables
  // end the same way, with an untouched zero slot.
  builder.setDirectory(1, 0x1200, 60);
  return builder;
}

TEST(MemoryModuleTest, ResolvesImportsThroughTheResolverThenTheSystem) {
  for (bool wide : kForms) {
    SCOPED_TRACE(formName(wide));
    const std::uint32_t width = wide ? 8 : 4;
    FakeModulePlatform platform;
    platform.libraries["KERNEL32.dll"] = 0x100;  // other.dll cannot be loaded
    platform.ordinals[{0x100, 6}] = 0xB6;
    platform.procedures[{0x100, "Beta"}] = 0xBE;
    platform.procedures[{0x100, "Alpha"}] = 0xAA;  // never asked: the resolver answers first
    ResolverLog log;
    log.answers = {{"Alpha", 0xA1}, {"Gamma", 0xC1}};
    MemoryModule module(platform);
    ASSERT_TRUE(load(module, importingDll(wide).build(), recordingResolver,
                     reinterpret_cast<std::uintptr_t>(&log)));
    const std::uintptr_t image = module.imageBase();
    EXPECT_EQ(readThunk(wide, image + 0x1400), 0xA1u);
    EXPECT_EQ(readThunk(wide, image + 0x1400 + width), 0xB6u);
    EXPECT_EQ(readThunk(wide, image + 0x1400 + 2 * width), 0xBEu);
    // The slot after the last import is the table's terminator and must still be zero.
    EXPECT_EQ(readThunk(wide, image + 0x1400 + 3 * width), 0u);
    EXPECT_EQ(readThunk(wide, image + 0x1480), 0xC1u);
    // The resolver is asked about each import in table order, and an ordinal reaches it as decimal
    // text.
    const std::vector<std::string> asked = {"KERNEL32.dll!Alpha", "KERNEL32.dll!6",
                                            "KERNEL32.dll!Beta", "other.dll!Gamma"};
    EXPECT_EQ(log.calls, asked);
    // Only what the resolver left unanswered reaches the system. Alpha and Gamma are missing here,
    // and Gamma's answer lets the load succeed although other.dll could not be loaded.
    const std::vector<std::string> system = {"#6", "Beta"};
    EXPECT_EQ(platform.lookedUpNames, system);
    const std::vector<std::string> libraries = {"KERNEL32.dll", "other.dll"};
    EXPECT_EQ(platform.loadedLibraries, libraries);
  }
}

TEST(MemoryModuleTest, ImportsWithoutAResolverComeFromTheSystem) {
  FakeModulePlatform platform;
  platform.libraries["KERNEL32.dll"] = 0x100;
  platform.libraries["other.dll"] = 0x200;
  platform.procedures[{0x100, "Alpha"}] = 0xAA;
  platform.ordinals[{0x100, 6}] = 0xB6;
  platform.procedures[{0x100, "Beta"}] = 0xBE;
  platform.procedures[{0x200, "Gamma"}] = 0xC0;
  MemoryModule module(platform);
  ASSERT_TRUE(load(module, importingDll(true).build()));
  EXPECT_EQ(read64(module.imageBase() + 0x1400), 0xAAu);
  EXPECT_EQ(read64(module.imageBase() + 0x1480), 0xC0u);
}

// Every case starts from imports the system can fully satisfy, so the one change made by setUp is
// what fails the load. Reserved memory must be given back before any image code is called.
TEST(MemoryModuleTest, FailedImportsReleaseTheImageBeforeTheEntryPointRuns) {
  struct Case {
    const char* name;
    std::function<void(PeBuilder&, FakeModulePlatform&)> setUp;
  };
  const Case cases[] = {
      {"function the system does not know",
       [](PeBuilder&, FakeModulePlatform& p) {
         p.procedures.erase({0x100, "Beta"});
       }},
      {"library that cannot be loaded",
       [](PeBuilder&, FakeModulePlatform& p) { p.libraries.erase("other.dll"); }},
      {"descriptors outside the image",
       [](PeBuilder& b, FakeModulePlatform&) { b.setDirectory(1, 0xFFFFFF00u, 20); }},
      {"descriptor cut by the image end",
       [](PeBuilder& b, FakeModulePlatform&) { b.setDirectory(1, 0x1FF0, 20); }},
      {"library name without its NUL",
       [](PeBuilder& b, FakeModulePlatform&) {
         // Four letters fill 0x1FFC to 0x1FFF, the last bytes of the image, so a search for the
         // end of the name would leave it.
         b.put32(0x1200 + 12, 0x1FFC);
         b.put32(0x1FFC, 0x41414141);
       }},
      {"function name outside the image",
       [](PeBuilder& b, FakeModulePlatform&) { b.putPointer(0x1480, 0x7FFFFFF0u); }},
      {"thunks running off the image",
       [](PeBuilder& b, FakeModulePlatform&) {
         // The last slot that still fits: 8 bytes at 0x1FF8 or 4 at 0x1FFC both end at 0x2000. The
         // terminator would have to lie outside the image.
         const std::uint32_t last = b.wide ? 0x1FF8 : 0x1FFC;
         b.put32(0x1214 + 16, last);
         b.putPointer(last, (b.wide ? 0x8000000000000000ull : 0x80000000ull) | 6);
       }},
  };
  for (bool wide : kForms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(formName(wide)) + ": " + c.name);
      PeBuilder builder = importingDll(wide);
      FakeModulePlatform platform;
      platform.libraries = {{"KERNEL32.dll", 0x100}, {"other.dll", 0x200}};
      platform.procedures = {
          {{0x100, "Alpha"}, 0xAA}, {{0x100, "Beta"}, 0xBE}, {{0x200, "Gamma"}, 0xC0}};
      // Ordinal 6 of other.dll is known so that the running-off case resolves its one thunk and
      // fails for the missing terminator, not for an unknown function.
      platform.ordinals = {{{0x100, 6}, 0xB6}, {{0x200, 6}, 0xB7}};
      c.setUp(builder, platform);
      MemoryModule module(platform);
      EXPECT_FALSE(load(module, builder.build()));
      EXPECT_EQ(module.imageBase(), 0u);
      EXPECT_EQ(platform.reservations, 1);
      EXPECT_FALSE(platform.holdsMemory());
      EXPECT_TRUE(platform.entryCalls.empty());
    }
  }
}

// No library is registered with the platform, so loading the first one fails. The load must stop
// there instead of asking for a function with no library handle.
TEST(MemoryModuleTest, AFunctionOfAnUnloadableLibraryIsNeverLookedUp) {
  FakeModulePlatform platform;
  MemoryModule module(platform);
  EXPECT_FALSE(load(module, importingDll(false).build()));
  EXPECT_TRUE(platform.lookedUpNames.empty());
}

TEST(MemoryModuleTest, EntryPointRunsForDllsAndItsRefusalUnmaps) {
  struct Case {
    const char* name;
    std::uint16_t characteristics;
    std::uint32_t entryPoint;
    bool attachAnswer;
    bool loaded;
    std::vector<std::uint32_t> reasons;
  };
  // Reason 1 is attach and 0 is detach. A DLL that refuses still gets a detach call before its
  // memory goes. The last two cases set attachAnswer to false on purpose: if the entry point were
  // called after all, the load would fail.
  const Case cases[] = {
      {"DLL attaches", 0x2002, 0x1000, true, true, {1}},
      {"DLL refuses, then detaches", 0x2002, 0x1000, false, false, {1, 0}},
      {"image without the DLL flag", 0x0002, 0x1000, false, true, {}},
      {"DLL without an entry point", 0x2002, 0, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeBuilder builder = plainDll(false, kTakenBase);
    builder.characteristics = c.characteristics;
    builder.entryPoint = c.entryPoint;
    FakeModulePlatform platform;
    platform.attachAnswer = c.attachAnswer;
    MemoryModule module(platform);
    EXPECT_EQ(load(module, builder.build()), c.loaded);
    EXPECT_EQ(platform.holdsMemory(), c.loaded);
    EXPECT_EQ(module.imageBase() != 0, c.loaded);
    ASSERT_EQ(platform.entryCalls.size(), c.reasons.size());
    for (std::size_t i = 0; i < c.reasons.size(); ++i) {
      EXPECT_EQ(platform.entryCalls[i].reason, c.reasons[i]);
      // The address comes from the platform's record because a refused load has already reset the
      // module's image base to 0.
      EXPECT_EQ(platform.entryCalls[i].entry,
                reinterpret_cast<std::uintptr_t>(platform.reserved[0]) + 0x1000);
    }
  }
}

// The detach call uses the same entry address as the attach. A second freeImage reports success
// without another detach or release.
TEST(MemoryModuleTest, FreeImageDetachesAndReleases) {
  FakeModulePlatform platform;
  MemoryModule module(platform);
  ASSERT_TRUE(load(module, plainDll(true, kTakenBase).build()));
  const std::uintptr_t image = module.imageBase();
  EXPECT_TRUE(module.freeImage());
  EXPECT_EQ(module.imageBase(), 0u);
  EXPECT_FALSE(platform.holdsMemory());
  const std::vector<FakeModulePlatform::EntryCall> calls = {{image + 0x1000, 1},
                                                            {image + 0x1000, 0}};
  EXPECT_EQ(platform.entryCalls, calls);
  EXPECT_TRUE(module.freeImage());  // holds nothing: nothing more happens
  EXPECT_EQ(platform.entryCalls.size(), 2u);
  EXPECT_EQ(platform.releases, 1);
}

TEST(MemoryModuleTest, AnEmptyModuleTouchesNothing) {
  FakeModulePlatform platform;
  MemoryModule module(platform);
  EXPECT_TRUE(module.freeImage());
  EXPECT_EQ(module.findExport("Alpha"), 0u);
  EXPECT_EQ(module.findExport("1"), 0u);
  EXPECT_FALSE(module.loadImage(nullptr, 100));
  EXPECT_EQ(platform.releases, 0);
  EXPECT_TRUE(platform.entryCalls.empty());
}

// Freeing relies on the headers in the mapped image. When they no longer check out, the module
// keeps its image and base and releases nothing, and export lookups find nothing.
TEST(MemoryModuleTest, FreeImageRefusesAnImageWhoseHeadersWereOverwritten) {
  FakeModulePlatform platform;
  MemoryModule module(platform);
  ASSERT_TRUE(load(module, plainDll(false, kTakenBase).build()));
  const std::uintptr_t image = module.imageBase();
  std::memset(reinterpret_cast<void*>(image + 64), 0, 4);  // the PE signature
  EXPECT_FALSE(module.freeImage());
  EXPECT_EQ(module.imageBase(), image);
  EXPECT_EQ(platform.releases, 0);
  EXPECT_EQ(module.findExport("1"), 0u);
}

// The held image is detached and released even though the new buffer is rejected. A failed reload
// therefore leaves the module empty, not with the earlier image.
TEST(MemoryModuleTest, LoadingAgainFreesTheHeldImageFirst) {
  FakeModulePlatform platform;
  MemoryModule module(platform);
  ASSERT_TRUE(load(module, plainDll(false, kTakenBase).build()));
  const std::uintptr_t first = module.imageBase();
  EXPECT_FALSE(load(module, Bytes(63, 0)));
  EXPECT_EQ(module.imageBase(), 0u);
  const std::vector<FakeModulePlatform::EntryCall> calls = {{first + 0x1000, 1},
                                                            {first + 0x1000, 0}};
  EXPECT_EQ(platform.entryCalls, calls);
  EXPECT_FALSE(platform.holdsMemory());
}

TEST(MemoryModuleTest, MovingHandsTheImageOverAndLeavesTheSourceEmpty) {
  FakeModulePlatform platform;
  MemoryModule module(platform);
  ASSERT_TRUE(load(module, plainDll(false, kTakenBase).build()));
  const std::uintptr_t base = module.imageBase();
  const std::uintptr_t first = module.findExport("1");
  MemoryModule moved = std::move(module);
  EXPECT_EQ(moved.imageBase(), base);
  EXPECT_EQ(moved.findExport("1"), first);
  EXPECT_EQ(module.imageBase(),
            0u);  // NOLINT(bugprone-use-after-move): a moved-from module is empty
  EXPECT_EQ(module.findExport("1"), 0u);
  // Freeing the moved-from module does not touch the image it handed over.
  EXPECT_TRUE(module.freeImage());
  EXPECT_EQ(moved.findExport("1"), first);
}

// Exports with Base 5 and four functions (ordinals 5-8, the third empty). The name table is in
// sorted order but the name texts lie elsewhere in another order.
PeBuilder exportingDll(bool wide) {
  PeBuilder builder = plainDll(wide, kTakenBase);
  // Fields of the export directory: +16 is the ordinal base, +20 the function count, +24 the name
  // count, and +28, +32 and +36 the RVAs of the function, name and ordinal tables.
  builder.put32(0x1600 + 16, 5);
  builder.put32(0x1600 + 20, 4);
  builder.put32(0x1600 + 24, 6);
  builder.put32(0x1600 + 28, 0x1700);
  builder.put32(0x1600 + 32, 0x1800);
  builder.put32(0x1600 + 36, 0x1880);
  const std::uint32_t functions[] = {0x1010, 0x1020, 0, 0x1040};
  for (int i = 0; i < 4; ++i) {
    builder.put32(0x1700 + 4 * i, functions[i]);
  }
  struct Name {
    const char* text;
    std::uint32_t at;
    std::uint16_t index;
  };
  // The index selects a function slot directly, without the base, so Zed with index 3 is 0x1040
  // and also ordinal 8. Far has index 9, beyond the four slots, and must not be found.
  const Name names[] = {{"06", 0x1940, 1},  {"Alpha", 0x1910, 0}, {"Dup", 0x1920, 2},
                        {"Dup", 0x1930, 3}, {"Far", 0x1950, 9},   {"Zed", 0x1900, 3}};
  for (int i = 0; i < 6; ++i) {
    builder.putText(names[i].at, names[i].text);
    builder.put32(0x1800 + 4 * i, names[i].at);
    builder.put16(0x1880 + 2 * i, names[i].index);
  }
  // The range 0x1600 to 0x19FF leaves out the function RVAs at 0x1010 to 0x1040. In the PE format
  // an export RVA inside the directory's range names a forwarder, not code.
  builder.setDirectory(0, 0x1600, 0x400);
  return builder;
}

TEST(MemoryModuleTest, FindsExportsByNameAndByOrdinalText) {
  struct Case {
    const char* name;
    std::uint32_t rva;  // 0: not found
  };
  // Names must match whole and in case. Text made only of digits can also be an ordinal: "6" is
  // slot 6 - 5 = 1, so 0x1020, while "7" hits the empty slot, "4" lies below the base and "9" past
  // the last slot. Signs, other letters and values too large for an ordinal find nothing.
  const Case cases[] = {
      {"Alpha", 0x1010}, {"Zed", 0x1040},    {"Dup", 0x1040},  // the first Dup names an empty slot
      {"06", 0x1020},    {"6", 0x1020},      {"5", 0x1010},   {"8", 0x1040}, {"7", 0},
      {"4", 0},          {"9", 0},           {"0", 0},        {"-1", 0},     {"+6", 0},
      {"x6", 0},         {"Far", 0},         {"alpha", 0},    {"Alph", 0},   {"Alphas", 0},
      {"", 0},           {"99999999999", 0},
  };
  for (bool wide : kForms) {
    FakeModulePlatform platform;
    MemoryModule module(platform);
    ASSERT_TRUE(load(module, exportingDll(wide).build()));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(formName(wide)) + ": \"" + c.name + "\"");
      EXPECT_EQ(module.findExport(c.name), c.rva == 0 ? 0 : module.imageBase() + c.rva);
    }
  }
}

// Damaged exports do not stop the load; the bounds are checked when a name is looked up. Each
// lookup is chosen to reach the damaged part, such as "8", whose slot 3 would lie at 0x1FFC + 12 =
// 0x2008.
TEST(MemoryModuleTest, DamagedExportTablesFindNothingAndStayInsideTheImage) {
  struct Case {
    const char* name;
    std::function<void(PeBuilder&)> damage;
    const char* lookup;
  };
  const Case cases[] = {
      {"directory size 0", [](PeBuilder& b) { b.setDirectory(0, 0x1600, 0); }, "Alpha"},
      {"directory outside the image", [](PeBuilder& b) { b.setDirectory(0, 0x7FFFFFF0u, 40); },
       "5"},
      {"directory cut by the image end", [](PeBuilder& b) { b.setDirectory(0, 0x1FF0, 40); },
       "Alpha"},
      {"name table off the image", [](PeBuilder& b) { b.put32(0x1600 + 32, 0x1FFC); }, "Zed"},
      {"ordinal table off the image", [](PeBuilder& b) { b.put32(0x1600 + 36, 0x1FFE); }, "Zed"},
      {"function table off the image", [](PeBuilder& b) { b.put32(0x1600 + 28, 0x1FFC); }, "8"},
      {"huge function count",
       [](PeBuilder& b) {
         // The count admits slot 1000 - 5 = 995, so only a check of the slot's own address, 0x1FF0
         // + 995 * 4 = 0x2F7C, can reject it.
         b.put32(0x1600 + 20, 0xFFFFFFFFu);
         b.put32(0x1600 + 28, 0x1FF0);
       },
       "1000"},
      {"name text without its NUL",
       [](PeBuilder& b) {
         // Entry 5 of the name table is Zed. Its text is moved to the last three bytes of the
         // image.
         b.put32(0x1800 + 4 * 5, 0x1FFD);
         b.putText(0x1FFD, "Ze");
         // Overwrites the NUL that putText placed on the final byte. The text then runs to the
         // image's end without growing the body.
         b.put8(0x1FFF, 'd');
       },
       "Zed"},
      {"function outside the image", [](PeBuilder& b) { b.put32(0x1700 + 12, 0x00FFFFFF); }, "Zed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeBuilder builder = exportingDll(false);
    c.damage(builder);
    FakeModulePlatform platform;
    MemoryModule module(platform);
    ASSERT_TRUE(load(module, builder.build()));
    EXPECT_EQ(module.findExport(c.lookup), 0u);
  }
}

}  // namespace
}  // namespace varnock
