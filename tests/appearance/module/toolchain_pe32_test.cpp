// The loader's 32-bit path on real DLLs: the i686 runtime DLLs the mingw toolchain ships, mapped
// with the recording platform (their code is never run here). What the loader finds is compared
// with what the toolchain's objdump reports about the same files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "appearance/module/memory_module.h"
#include "tests/appearance/module/fake_module_platform.h"

namespace varnock {
namespace {

using testing::FakeModulePlatform;

// A name leads to an address in two steps: indexByName gives the index, and rvaByIndex gives the
// address at that index. Adding ordinalBase to the index gives the ordinal under which the same
// export can be asked for.
struct Listing {
  std::uint32_t ordinalBase = 0;
  std::map<std::uint32_t, std::uint32_t> rvaByIndex;
  std::map<std::string, std::uint32_t> indexByName;
  std::set<std::pair<std::string, std::string>> imports;  // library, function
};

// Reads `objdump -p`: the export address table, the name table and the imports by name.
Listing readListing(const std::string& path) {
  Listing listing;
  std::ifstream in(path);
  std::string line;
  std::string library;
  bool inImports = false;
  while (std::getline(in, line)) {
    unsigned index = 0;
    unsigned ordinal = 0;
    unsigned rva = 0;
    char name[512];
    if (std::sscanf(line.c_str(), "Export Address Table -- Ordinal Base %u", &ordinal) == 1) {
      listing.ordinalBase = ordinal;
    } else if (std::sscanf(line.c_str(), "\t[%u] +base[%u] %x Export RVA", &index, &ordinal,
                           &rva) == 3) {
      // Indices are kept as the listing prints them, without the ordinal base, so the name table
      // can refer to them directly.
      listing.rvaByIndex[index] = rva;
    } else if (std::sscanf(line.c_str(), "\t[%u] %511s", &index, name) == 2 &&
               line.find("+base") == std::string::npos) {
      // A line of the address table would fit this pattern too, with its "+base" text read as the
      // name, which is why such lines are kept out.
      listing.indexByName[name] = index;
    } else if (std::sscanf(line.c_str(), "\tDLL Name: %511s", name) == 1) {
      library = name;
      inImports = true;
    } else if (line.empty() || line.find("vma:") != std::string::npos) {
      // An empty line ends the imports of the current library, while the column heading with
      // "vma:" leaves the state as it was.
      inImports = inImports && !line.empty();
    } else if (inImports) {
      unsigned vma = 0;
      unsigned hint = 0;
      // An import counts only when all three fields are read: a hexadecimal address, a decimal
      // hint and the name. It belongs to the library of the last "DLL Name" line.
      if (std::sscanf(line.c_str(), "\t%x\t %u %511s", &vma, &hint, name) == 3) {
        listing.imports.insert({library, name});
      }
    }
  }
  return listing;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
  // Opening at the end makes tellg give the file size, so the position must go back to 0 before
  // reading.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

struct ImportLog {
  std::set<std::pair<std::string, std::string>> asked;
};

// The last argument of loadImage arrives here as value and must be the address of a live
// ImportLog. The answer is never 0: the first import gets 0x1001, the second 0x1002. A repeated
// pair does not enlarge the set.
std::uintptr_t answerEveryImport(const std::string& library, const std::string& function,
                                 std::uintptr_t value) {
  reinterpret_cast<ImportLog*>(value)->asked.insert({library, function});
  return 0x1000 + reinterpret_cast<ImportLog*>(value)->asked.size();
}

struct Dll {
  const char* file;
  const char* listing;
};

const Dll kDlls[] = {
    {VARNOCK_I686_GCC_DLL, VARNOCK_I686_GCC_DLL_LISTING},
    {VARNOCK_I686_THREADS_DLL, VARNOCK_I686_THREADS_DLL_LISTING},
    {VARNOCK_I686_CPP_DLL, VARNOCK_I686_CPP_DLL_LISTING},
};

TEST(ToolchainPe32Test, ImportsAndExportsMatchTheToolchainsListing) {
  for (const Dll& dll : kDlls) {
    SCOPED_TRACE(dll.file);
    const std::vector<std::uint8_t> bytes = readBytes(dll.file);
    const Listing listing = readListing(dll.listing);
    ASSERT_FALSE(bytes.empty());
    // If the patterns in readListing matched nothing, the loops below would run over empty maps
    // and pass, so a minimum is demanded first.
    ASSERT_GT(listing.indexByName.size(), 50u);
    ASSERT_FALSE(listing.imports.empty());

    FakeModulePlatform platform;
    platform.maxSize = 0x4000000;  // the C++ runtime keeps its debug sections: about 20 MB
    ImportLog log;
    MemoryModule module(platform);
    ASSERT_TRUE(module.loadImage(bytes.data(), bytes.size(), answerEveryImport,
                                 reinterpret_cast<std::uintptr_t>(&log)));
    // Comparing whole sets catches both an import the loader missed and one it asked for that the
    // listing lacks.
    EXPECT_EQ(log.asked, listing.imports);
    ASSERT_EQ(platform.entryCalls.size(), 1u);
    // Reason 1 is DLL_PROCESS_ATTACH.
    EXPECT_EQ(platform.entryCalls[0].reason, 1u);

    for (const auto& [name, index] : listing.indexByName) {
      // The at call throws if a name refers to an index without an address, so a listing read only
      // in part cannot pass.
      const std::uint32_t rva = listing.rvaByIndex.at(index);
      ASSERT_EQ(module.findExport(name), module.imageBase() + rva) << name;
    }
    // The same exports are asked for by ordinal, written as decimal text: with base 1, index 4
    // becomes "5". An address of 0 marks a gap in the table, for which the answer must be 0 and
    // not the image base.
    for (const auto& [index, rva] : listing.rvaByIndex) {
      ASSERT_EQ(module.findExport(std::to_string(listing.ordinalBase + index)),
                rva == 0 ? 0 : module.imageBase() + rva)
          << index;
    }
    EXPECT_TRUE(module.freeImage());
  }
}

TEST(ToolchainPe32Test, AbsoluteAddressesPointIntoTheMappedImage) {
  const std::vector<std::uint8_t> bytes = readBytes(VARNOCK_I686_CPP_DLL);
  FakeModulePlatform platform;
  platform.maxSize = 0x4000000;
  ImportLog log;
  MemoryModule module(platform);
  ASSERT_TRUE(module.loadImage(bytes.data(), bytes.size(), answerEveryImport,
                               reinterpret_cast<std::uintptr_t>(&log)));
  // std::exception's type information: a vtable pointer, then a pointer to its name.
  const std::uintptr_t typeInfo = module.findExport("_ZTISt9exception");
  ASSERT_NE(typeInfo, 0u);
  std::uint32_t vtable = 0;
  std::uint32_t name = 0;
  std::memcpy(&vtable, reinterpret_cast<const void*>(typeInfo), 4);
  std::memcpy(&name, reinterpret_cast<const void*>(typeInfo + 4), 4);
  // The words in the image are 32 bits wide, so the base is cut to the same width. Unsigned
  // subtraction then gives the offset into the image, and an address below the base wraps to a
  // large number that fails the range checks.
  const std::uint32_t image = static_cast<std::uint32_t>(module.imageBase());
  const std::uint32_t nameRva = name - image;
  EXPECT_LT(vtable - image, module.imageSize());
  // The 16 bytes of margin leave room for the 12 characters of the name and its closing zero. This
  // is an ASSERT because the next line reads that memory.
  ASSERT_LT(nameRva, module.imageSize() - 16);
  EXPECT_STREQ(reinterpret_cast<const char*>(module.imageBase() + nameRva), "St9exception");
}

}  // namespace
}  // namespace varnock
