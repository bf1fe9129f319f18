// The loader on real DLLs that the mingw toolchain ships: the same exports as the system loader
// finds, callable, and still working when their preferred address is taken.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appearance/module/memory_module.h"
#include "platform/module/system_module_platform.h"

namespace varnock {
namespace {

// The DLLs must match the test's own word size, so this constant picks the runtime's file name
// here and the foreign header magic in the refusal test.
constexpr bool kWide = sizeof(void*) == 8;
const wchar_t* const kGccRuntime = kWide ? L"libgcc_s_seh-1.dll" : L"libgcc_s_dw2-1.dll";
const wchar_t* const kCppRuntime = L"libstdc++-6.dll";
const wchar_t* const kThreads = L"libwinpthread-1.dll";

// Builds a path in the test executable's folder, so that the DLL read as bytes and the one given
// to LoadLibraryW are the same file. The cut keeps the separator: for C:\t\a.exe the last one is
// at index 4 and five characters stay. Without a separator npos + 1 wraps to 0 and the bare name
// is returned.
std::wstring besideTest(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

// An empty vector stands for failure, whether the file cannot be opened or the read comes up
// short, so callers have one thing to test. An empty file looks the same to them.
std::vector<std::uint8_t> readWholeFile(const std::wstring& path) {
  std::vector<std::uint8_t> bytes;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return bytes;
  }
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
      read != bytes.size()) {
    bytes.clear();
  }
  CloseHandle(file);
  return bytes;
}

// Works on raw file bytes as well as on a loaded module, because the headers lie at the same
// offsets in both. Nothing is checked here: the input must already hold a DOS header with a valid
// e_lfanew.
const IMAGE_NT_HEADERS* ntHeaders(const void* image) {
  const auto* dos = static_cast<const IMAGE_DOS_HEADER*>(image);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(static_cast<const std::uint8_t*>(image) +
                                                   dos->e_lfanew);
}

struct ExportList {
  DWORD base = 0;
  DWORD count = 0;
  std::vector<std::string> names;
};

// The export names of a module the system loaded, read with the system's own structures.
ExportList exportsOf(HMODULE module) {
  const auto* image = reinterpret_cast<const std::uint8_t*>(module);
  // The directory's addresses are offsets into the mapped image. Adding them to the base is right
  // for a loaded module only; in file bytes the sections lie elsewhere.
  const IMAGE_DATA_DIRECTORY& entry =
      ntHeaders(image)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* directory =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + entry.VirtualAddress);
  ExportList list;
  list.base = directory->Base;
  // This counts the slots of the address table, which may include exports without a name. Valid
  // ordinals therefore run from base to base + count - 1, independently of how many names there
  // are.
  list.count = directory->NumberOfFunctions;
  const auto* names = reinterpret_cast<const DWORD*>(image + directory->AddressOfNames);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    list.names.emplace_back(reinterpret_cast<const char*>(image + names[i]));
  }
  return list;
}

// Taken from the file's bytes, which still hold the address chosen at link time; the system loader
// may change this field in a copy it has relocated.
std::uint64_t preferredBase(const std::vector<std::uint8_t>& bytes) {
  return ntHeaders(bytes.data())->OptionalHeader.ImageBase;
}

// The size the image takes once mapped, which differs from the file's size. The relocation test
// needs it to block the whole range.
std::uint32_t imageSizeOf(const std::vector<std::uint8_t>& bytes) {
  return ntHeaders(bytes.data())->OptionalHeader.SizeOfImage;
}

// An export's offset from its image, or -1 when it has none.
std::intptr_t offsetIn(std::uintptr_t image, std::uintptr_t address) {
  // Offsets make two copies of a DLL comparable although they sit at different addresses:
  // 0x10001230 in an image at 0x10000000 gives 0x1230. The -1 keeps a missing export apart from
  // offset 0.
  return address == 0 ? -1 : static_cast<std::intptr_t>(address - image);
}

bool insideImage(const MemoryModule& module, const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  return at >= module.imageBase() && at < module.imageBase() + module.imageSize();
}

// Each test gets a fresh, empty module. Tests that need a second image at the same time make their
// own MemoryModule.
class ModuleSystemTest : public ::testing::Test {
 protected:
  MemoryModule module{systemModulePlatform()};
};

TEST_F(ModuleSystemTest, FindsTheSameExportsAsTheSystemLoader) {
  // The thread library first: the others import it, and the system copy would then sit at its
  // preferred address.
  for (const wchar_t* dll : {kThreads, kGccRuntime, kCppRuntime}) {
    SCOPED_TRACE(std::string(dll, dll + wcslen(dll)));
    const std::vector<std::uint8_t> bytes = readWholeFile(besideTest(dll));
    ASSERT_FALSE(bytes.empty());
    MemoryModule mapped{systemModulePlatform()};
    ASSERT_TRUE(mapped.loadImage(bytes.data(), bytes.size()));
    // Mapped first, so its preferred address was free.
    EXPECT_EQ(mapped.imageBase(), preferredBase(bytes));
    // The system copy is loaded while the mapped one still holds the preferred address, so the two
    // images have different bases and only offsets can be compared.
    HMODULE system = LoadLibraryW(besideTest(dll).c_str());
    ASSERT_NE(system, nullptr);
    const auto systemImage = reinterpret_cast<std::uintptr_t>(system);
    const ExportList exports = exportsOf(system);
    // Guards against a passing test that compared next to nothing because the export table was
    // misread.
    ASSERT_GT(exports.names.size(), 50u);
    int compared = 0;
    for (const std::string& name : exports.names) {
      const auto expected = offsetIn(
          systemImage, reinterpret_cast<std::uintptr_t>(GetProcAddress(system, name.c_str())));
      ASSERT_EQ(offsetIn(mapped.imageBase(), mapped.findExport(name)), expected) << name;
      ++compared;
    }
    // Ordinals go to findExport as decimal text. Every seventh one is a sample across the table;
    // slots without a function must give -1 on both sides.
    for (DWORD ordinal = exports.base; ordinal < exports.base + exports.count; ordinal += 7) {
      const auto expected = offsetIn(systemImage, reinterpret_cast<std::uintptr_t>(GetProcAddress(
                                                      system, MAKEINTRESOURCEA(ordinal))));
      ASSERT_EQ(offsetIn(mapped.imageBase(), mapped.findExport(std::to_string(ordinal))), expected)
          << ordinal;
    }
    EXPECT_EQ(compared, static_cast<int>(exports.names.size()));
    EXPECT_EQ(mapped.findExport("no_such_export_here"), 0u);
    // The first ordinal past the table: with base 1 and count 100 the valid ones are 1 to 100, and
    // 101 must give 0.
    EXPECT_EQ(mapped.findExport(std::to_string(exports.base + exports.count)), 0u);
    EXPECT_TRUE(mapped.freeImage());
  }
}

TEST_F(ModuleSystemTest, MappedExportsAnswerLikeTheSystemCopies) {
  const std::vector<std::uint8_t> gcc = readWholeFile(besideTest(kGccRuntime));
  ASSERT_TRUE(module.loadImage(gcc.data(), gcc.size()));
  using Popcount = int (*)(long long);
  // This libgcc helper counts the set bits of a 64-bit value and depends on no state, so a right
  // answer shows that the mapped code can be run.
  auto popcount = reinterpret_cast<Popcount>(module.findExport("__popcountdi2"));
  ASSERT_NE(popcount, nullptr);
  // The cases reach both halves of the argument: 0xF0F0 has two full nibbles, so 8 bits, and the
  // last value has only bits 62 and 0 set.
  const struct {
    long long value;
    int bits;
  } cases[] = {{0, 0}, {1, 1}, {0xF0F0, 8}, {-1, 64}, {0x4000000000000001ll, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(popcount(c.value), c.bits) << c.value;
  }

  // The thread library's mutexes reach the system through the imports the loader resolved.
  MemoryModule threads{systemModulePlatform()};
  const std::vector<std::uint8_t> threadBytes = readWholeFile(besideTest(kThreads));
  ASSERT_TRUE(threads.loadImage(threadBytes.data(), threadBytes.size()));
  using MutexCall = int (*)(void**);
  using MutexInit = int (*)(void**, const void*);
  auto init = reinterpret_cast<MutexInit>(threads.findExport("pthread_mutex_init"));
  auto lock = reinterpret_cast<MutexCall>(threads.findExport("pthread_mutex_lock"));
  auto tryLock = reinterpret_cast<MutexCall>(threads.findExport("pthread_mutex_trylock"));
  auto unlock = reinterpret_cast<MutexCall>(threads.findExport("pthread_mutex_unlock"));
  auto destroy = reinterpret_cast<MutexCall>(threads.findExport("pthread_mutex_destroy"));
  ASSERT_TRUE(init && lock && tryLock && unlock && destroy);
  // A pthread_mutex_t of this library is as large as a pointer, so a void* can stand in for it
  // without the pthread header.
  void* mutex = nullptr;
  EXPECT_EQ(init(&mutex, nullptr), 0);
  EXPECT_EQ(lock(&mutex), 0);
  EXPECT_EQ(unlock(&mutex), 0);
  // Trylock does not wait, so its 0 also confirms that the unlock before it took effect. The mutex
  // is unlocked again because destroying a held one fails.
  EXPECT_EQ(tryLock(&mutex), 0);
  EXPECT_EQ(unlock(&mutex), 0);
  EXPECT_EQ(destroy(&mutex), 0);
}

// std::exception's type information holds absolute pointers (its vtable, its name) that only
// relocation makes right; what() returns a text of the image.
void expectWorkingCppRuntime(const MemoryModule& cpp) {
  // The mangled name of std::exception's type information. Slot 0 points to a vtable and slot 1 to
  // the type's mangled name, and both must lie in this very image, not at the address it was
  // linked for.
  const auto* typeInfo = reinterpret_cast<void* const*>(cpp.findExport("_ZTISt9exception"));
  ASSERT_NE(typeInfo, nullptr);
  EXPECT_TRUE(insideImage(cpp, typeInfo[0]));
  ASSERT_TRUE(insideImage(cpp, typeInfo[1]));
  EXPECT_STREQ(static_cast<const char*>(typeInfo[1]), "St9exception");
  using What = const char* (*)(const void*);
  auto what = reinterpret_cast<What>(cpp.findExport("_ZNKSt9exception4whatEv"));
  ASSERT_NE(what, nullptr);
  // Stands in for an exception object. The base class's what() returns a constant text without
  // reading the object, so any valid address will do as its this pointer.
  const void* self = nullptr;
  const char* text = what(&self);
  EXPECT_TRUE(insideImage(cpp, text));
  EXPECT_STREQ(text, "std::exception");
}

TEST_F(ModuleSystemTest, RelocatesWhenThePreferredAddressIsTaken) {
  const std::vector<std::uint8_t> bytes = readWholeFile(besideTest(kCppRuntime));
  ASSERT_FALSE(bytes.empty());
  // Reserving is enough to make the range unavailable; no memory is committed. The call fails if
  // something else already holds part of it, which the next check reports.
  void* taken =
      VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(preferredBase(bytes))),
                   imageSizeOf(bytes), MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(taken, nullptr);
  ASSERT_TRUE(module.loadImage(bytes.data(), bytes.size()));
  EXPECT_NE(module.imageBase(), preferredBase(bytes));
  expectWorkingCppRuntime(module);
  // MEM_RELEASE demands a size of 0 and gives back the whole reservation, which frees the
  // preferred address for the second half of the test.
  VirtualFree(taken, 0, MEM_RELEASE);

  // The relocated image stays loaded, so two copies of the same DLL exist side by side and each
  // must point into itself.
  MemoryModule atPreferred{systemModulePlatform()};
  ASSERT_TRUE(atPreferred.loadImage(bytes.data(), bytes.size()));
  EXPECT_EQ(atPreferred.imageBase(), preferredBase(bytes));
  expectWorkingCppRuntime(atPreferred);
}

TEST_F(ModuleSystemTest, FreeImageGivesTheMemoryBack) {
  const std::vector<std::uint8_t> bytes = readWholeFile(besideTest(kGccRuntime));
  ASSERT_TRUE(module.loadImage(bytes.data(), bytes.size()));
  // The address has to be saved first, since imageBase() is 0 once the image is freed.
  const auto image = reinterpret_cast<void*>(module.imageBase());
  EXPECT_TRUE(module.freeImage());
  EXPECT_EQ(module.imageBase(), 0u);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_NE(VirtualQuery(image, &info, sizeof info), 0u);
  // MEM_FREE means the reservation is gone too; memory that was merely decommitted would show as
  // MEM_RESERVE.
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
  // And it maps again afterwards.
  EXPECT_TRUE(module.loadImage(bytes.data(), bytes.size()));
}

TEST_F(ModuleSystemTest, RefusesTheOtherArchitecture) {
  // A DLL of the other word size cannot run here; it is refused before anything is mapped.
  std::vector<std::uint8_t> bytes = readWholeFile(besideTest(kGccRuntime));
  ASSERT_FALSE(bytes.empty());
  // The magic is the first field of the optional header, so writing two bytes at its start changes
  // just that field in this test's own copy of the file.
  auto* optional = reinterpret_cast<std::uint8_t*>(
      &const_cast<IMAGE_NT_HEADERS*>(ntHeaders(bytes.data()))->OptionalHeader);
  // 0x10B marks a 32-bit image (PE32) and 0x20B a 64-bit one (PE32+).
  const std::uint16_t otherMagic = kWide ? 0x10B : 0x20B;
  std::memcpy(optional, &otherMagic, 2);
  EXPECT_FALSE(module.loadImage(bytes.data(), bytes.size()));
  EXPECT_EQ(module.imageBase(), 0u);
}

}  // namespace
}  // namespace varnock
