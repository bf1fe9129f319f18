// The resources of the shipped program as Windows reads them: its icon at every size the shell
// draws it (Explorer, the desktop, the title bar, the notification area), its version block in
// Chinese with a copyright, and one language for every resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace varnock::e2e {
namespace {

struct DataModule {
  explicit DataModule(const std::string& path)
      : module(LoadLibraryExW(windowsPath(path).c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~DataModule() {
    if (module) FreeLibrary(module);
  }
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;
  HMODULE module;
};

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct IconGroup {
  WORD reserved, type, count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<LPCWSTR*>(found) = name;  // the first icon group is the file's own icon
  return FALSE;
}

// The pixel sizes of the file's icon (its first icon group).
std::set<int> iconSizes(HMODULE module) {
  LPCWSTR name = nullptr;
  EnumResourceNamesW(module, RT_GROUP_ICON, firstName, reinterpret_cast<LONG_PTR>(&name));
  HRSRC found = name ? FindResourceW(module, name, RT_GROUP_ICON) : nullptr;
  if (!found) return {};
  const auto* group = static_cast<const IconGroup*>(LockResource(LoadResource(module, found)));
  std::set<int> sizes;
  for (WORD i = 0; i < group->count; ++i) {
    const IconGroupEntry& entry = group->entries[i];
    if (entry.width == entry.height) sizes.insert(entry.width == 0 ? 256 : entry.width);
  }
  return sizes;
}

BOOL CALLBACK addLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::set<WORD>*>(languages)->insert(language);
  return TRUE;
}
BOOL CALLBACK addLanguagesOfName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR languages) {
  EnumResourceLanguagesW(module, type, name, addLanguage, languages);
  return TRUE;
}
BOOL CALLBACK addLanguagesOfType(HMODULE module, LPWSTR type, LONG_PTR languages) {
  EnumResourceNamesW(module, type, addLanguagesOfName, languages);
  return TRUE;
}

std::set<WORD> resourceLanguages(HMODULE module) {
  std::set<WORD> languages;
  EnumResourceTypesW(module, addLanguagesOfType, reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

std::vector<BYTE> versionBlock(const std::string& path) {
  const std::wstring file = windowsPath(path);
  std::vector<BYTE> block(GetFileVersionInfoSizeW(file.c_str(), nullptr));
  if (block.empty() ||
      !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
    return {};
  }
  return block;
}

std::wstring versionText(const std::vector<BYTE>& block, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = L"\\StringFileInfo\\080404B0\\" + name;
  if (block.empty() || !VerQueryValueW(block.data(), query.c_str(), &value, &length)) {
    return L"(none)";
  }
  return static_cast<const wchar_t*>(value);
}

TEST(ProgramResources, IconAtEverySizeTheShellDraws) {
  const DataModule program(VARNOCK_EXE);
  ASSERT_NE(program.module, nullptr);
  EXPECT_EQ(iconSizes(program.module), (std::set<int>{16, 24, 32, 48, 256}));
}

TEST(ProgramResources, ChineseVersionBlockWithACopyright) {
  const std::vector<BYTE> block = versionBlock(VARNOCK_EXE);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(versionText(block, L"FileDescription"), L"Varnock 工程造价工具箱");
  // "©" has no GBK form, so the expectation is no narrow text (as a check's own text would be).
  const std::wstring copyright = versionText(block, L"LegalCopyright");
  const std::wstring expectedStart = L"版权所有 \u00A9 ";
  EXPECT_EQ(copyright.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(versionText(block, L"ProductVersion"), L"" CURRENT_VERSION);
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const WORD* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0804);  // Chinese (PRC)
  EXPECT_EQ(translation[1], 1200);    // Unicode
}

TEST(ProgramResources, EveryResourceIsChinese) {
  const DataModule program(VARNOCK_EXE);
  ASSERT_NE(program.module, nullptr);
  EXPECT_EQ(resourceLanguages(program.module), (std::set<WORD>{0x0804}));
}

}  // namespace
}  // namespace varnock::e2e
