// Every control name a window's code writes as a literal exists in that window's form, so a
// mistyped name fails here, before any window runs. The window of a source file is found from
// the "Window(forms::xxxForm())" of the file or of its header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "forms/amount_form.h"
#include "forms/atlas_downloader_form.h"
#include "forms/formula_form.h"
#include "forms/launcher_form.h"
#include "forms/mark_transfer_form.h"
#include "forms/notepad_form.h"
#include "forms/pending_form.h"
#include "forms/pick_box_form.h"
#include "forms/thanks_form.h"
#include "forms/toolbar_form.h"
#include "text/codepage.h"
#include "tools/formula/substitution.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;

// The program's forms by the name of the function that gives them.
const std::map<std::string, const ui::Form& (*)()>& knownForms() {
  static const std::map<std::string, const ui::Form& (*)()> forms{
      {"amountForm", forms::amountForm},
      {"atlasDownloaderForm", forms::atlasDownloaderForm},
      {"formulaForm", forms::formulaForm},
      {"launcherForm", forms::launcherForm},
      {"markTransferForm", forms::markTransferForm},
      {"notepadForm", forms::notepadForm},
      {"pendingForm", forms::pendingForm},
      {"pickBoxForm", forms::pickBoxForm},
      {"thanksForm", forms::thanksForm},
      {"toolbarForm", forms::toolbarForm},
  };
  return forms;
}

// Folders holding the program's windows.
const char* const kWindowFolders[] = {"app", "tools", "web"};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    found.insert(utf8ToGbk((*it)[1].str()));  // sources are UTF-8, forms GBK
  }
  return found;
}

struct WindowSource {
  fs::path file;
  std::set<std::string> names;      // literal control names used in the file
  std::set<std::string> formNames;  // forms its window is made from (file and header)
};

std::vector<WindowSource> windowSources() {
  static const std::regex controlCall(R"re(control\("([^"]+)"\))re");
  static const std::regex formUse(R"re(Window\(forms::(\w+)\(\)\))re");
  std::vector<WindowSource> sources;
  for (const char* folder : kWindowFolders) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(VARNOCK_SOURCE_DIR) / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      const std::string text = fileText(path);
      std::set<std::string> names = matches(text, controlCall);
      if (names.empty()) continue;
      std::set<std::string> formNames = matches(text, formUse);
      for (const char* sibling : {".h", ".cpp"}) {
        fs::path other = path;
        other.replace_extension(sibling);
        if (other != path && fs::exists(other)) formNames.merge(matches(fileText(other), formUse));
      }
      sources.push_back({path, std::move(names), std::move(formNames)});
    }
  }
  return sources;
}

TEST(ControlNames, EveryLiteralNameInWindowCodeIsARowOfItsForm) {
  const auto sources = windowSources();
  ASSERT_FALSE(sources.empty()) << "no window code found under " << VARNOCK_SOURCE_DIR;
  for (const WindowSource& source : sources) {
    ASSERT_EQ(source.formNames.size(), 1u)
        << source.file << " names controls but is not (or not only) the code of one form's window";
    const std::string& formName = *source.formNames.begin();
    const auto form = knownForms().find(formName);
    ASSERT_NE(form, knownForms().end())
        << source.file << " uses " << formName << ", which this check does not know: add it";
    for (const std::string& name : source.names) {
      EXPECT_GE(form->second().rowIndex(name), 0)
          << source.file << ": control \"" << gbkToUtf8(name) << "\" is not in " << formName;
    }
  }
}

TEST(ControlNames, FormulaParametersAreTheFormsCheckAndValueBoxes) {
  const auto& rows = forms::formulaParameterRows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFormulaParameterCount));
  for (const auto& row : rows) {
    EXPECT_EQ(forms::formulaForm().controls[forms::formulaForm().rowIndex(row.checkBox)].kind,
              ui::ControlKind::CheckBox);
    EXPECT_EQ(forms::formulaForm().controls[forms::formulaForm().rowIndex(row.valueBox)].kind,
              ui::ControlKind::Edit);
  }
}

}  // namespace
}  // namespace varnock
