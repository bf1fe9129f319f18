// Every form shown as a real window, page by page: each control lies whole inside its parent's
// client area (a border's worth aside), the pointer at the middle of each control a user works
// reaches that control and not one that covers it, and each label and caption fits its control
// on one line, measured in the control's own font.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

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
#include "platform/base/wide.h"
#include "platform/ui/framework.h"
#include "platform/ui/window.h"
#include "text/codepage.h"

namespace varnock {
namespace {

struct FormCase {
  const char* name;
  const ui::Form& (*form)();
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

const FormCase kForms[] = {
    {"Launcher", forms::launcherForm},
    {"Toolbar", forms::toolbarForm},
    {"Thanks", forms::thanksForm},
    {"Pending", forms::pendingForm},
    {"PickBox", forms::pickBoxForm},
    {"Formula", forms::formulaForm},
    {"Amount", forms::amountForm},
    {"Notepad", forms::notepadForm},
    {"MarkTransfer", forms::markTransferForm},
    {"AtlasDownloader", forms::atlasDownloaderForm},
};

// Texts the windows write into their labels later, which must fit as well as the form's own.
struct LaterText {
  const char* formKey;
  const char* label;
  const char* text;
};
const LaterText kLaterTexts[] = {
    {"LauncherWindow", "透明标签1", "当前版本号：1.1"},
    {"LauncherWindow", "透明标签4", "当前有12345人在线"},
    {"ToolbarWindow", "透明标签4", "当前有12345人在线"},
    {"FormulaWindow", "透明标签_状态", "编辑模式！"},
    {"FormulaWindow", "透明标签_状态", "转换模式！"},
    {"FormulaWindow", "透明标签_状态", "转换成功！"},
    {"FormulaWindow", "透明标签_状态", "复制成功!"},
};

bool isLabel(ui::ControlKind kind) {
  return kind == ui::ControlKind::Label || kind == ui::ControlKind::TransparentLabel;
}

// The kinds a user clicks, types into or scrolls.
bool isWorkedByUser(ui::ControlKind kind) {
  switch (kind) {
    case ui::ControlKind::Button:
    case ui::ControlKind::Edit:
    case ui::ControlKind::MultiLineEdit:
    case ui::ControlKind::ComboBox:
    case ui::ControlKind::CheckBox:
    case ui::ControlKind::RadioButton:
    case ui::ControlKind::ListView:
    case ui::ControlKind::FileListBox:
    case ui::ControlKind::RollDownMenu:
    case ui::ControlKind::TabControl:
      return true;
    default:
      return false;
  }
}

RECT rectInParent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The size of a text drawn in the control's font: one line, or broken into lines at `width`.
SIZE measure(HWND control, const std::wstring& text, int width = 0) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT box{0, 0, width > 0 ? width : 10000, 0};
  const UINT format = DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return {box.right - box.left, box.bottom - box.top};
}

class FormGeometry : public ::testing::TestWithParam<FormCase> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ui::initFramework()); }

  void SetUp() override {
    window_ = std::make_unique<ui::Window>(GetParam().form());
    ASSERT_TRUE(window_->create());
    // Nothing else on the screen covers it, so the pointer tests below see only its controls.
    SetWindowPos(window_->handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ui::processPendingMessages();
  }

  const ui::Form& form() const { return window_->form(); }

  // The rows with a native window, those kept out of view left out.
  std::vector<ui::Control*> shownControls() {
    std::vector<ui::Control*> found;
    for (const ui::ControlRow& row : form().controls) {
      ui::Control& c = window_->control(row.name);
      if (c.handle() && !(row.flags & ui::kOutOfView)) found.push_back(&c);
    }
    return found;
  }

  // Runs check once for every combination of current pages of the form's tab controls (one
  // tab control at a time, the others on page 0).
  template <typename Check>
  void onEveryPage(Check check) {
    bool anyTab = false;
    for (const ui::ControlRow& row : form().controls) {
      if (row.kind != ui::ControlKind::TabControl) continue;
      anyTab = true;
      ui::Control& tab = window_->control(row.name);
      for (int page = 0; page < static_cast<int>(row.style.items.size()); ++page) {
        SCOPED_TRACE(gbkToUtf8(row.name) + " page " + std::to_string(page));
        tab.setCurrentPage(page);
        ui::processPendingMessages();
        check();
      }
      tab.setCurrentPage(0);
    }
    if (!anyTab) check();
  }

  std::unique_ptr<ui::Window> window_;
};

TEST_P(FormGeometry, EveryControlLiesInsideItsParent) {
  const int border = GetSystemMetrics(SM_CXEDGE);
  for (ui::Control* c : shownControls()) {
    HWND hwnd = static_cast<HWND>(c->handle());
    RECT parent;
    GetClientRect(GetParent(hwnd), &parent);
    const RECT place = rectInParent(hwnd);
    EXPECT_TRUE(place.left >= parent.left - border && place.top >= parent.top - border &&
                place.right <= parent.right + border && place.bottom <= parent.bottom + border)
        << gbkToUtf8(c->name()) << " at " << describe(place) << " in a parent of "
        << describe(parent);
  }
}

TEST_P(FormGeometry, ThePointerAtAControlsMiddleReachesIt) {
  onEveryPage([&] {
    for (ui::Control* c : shownControls()) {
      HWND hwnd = static_cast<HWND>(c->handle());
      if (!isWorkedByUser(c->kind()) || !IsWindowVisible(hwnd)) continue;
      // The middle of what its parents leave visible.
      RECT visible;
      GetWindowRect(hwnd, &visible);
      for (HWND up = GetParent(hwnd); up; up = GetParent(up)) {
        RECT client;
        GetClientRect(up, &client);
        MapWindowPoints(up, nullptr, reinterpret_cast<POINT*>(&client), 2);
        IntersectRect(&visible, &visible, &client);
      }
      if (IsRectEmpty(&visible)) {
        ADD_FAILURE() << gbkToUtf8(c->name()) << " cannot be seen at all";
        continue;
      }
      const POINT middle{(visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2};
      // A disabled control lets the pointer through; once enabled it must take it.
      const bool disabled = !IsWindowEnabled(hwnd);
      if (disabled) EnableWindow(hwnd, TRUE);
      HWND hit = WindowFromPoint(middle);
      if (disabled) EnableWindow(hwnd, FALSE);
      EXPECT_TRUE(hit == hwnd || IsChild(hwnd, hit))
          << gbkToUtf8(c->name()) << ": the pointer at its middle reaches "
          << (window_->controlById(GetDlgCtrlID(hit))
                  ? gbkToUtf8(window_->controlById(GetDlgCtrlID(hit))->name())
                  : std::string("another window"));
    }
  });
}

TEST_P(FormGeometry, LabelTextsFitOnOneLine) {
  const std::string key = form().window.key;
  for (ui::Control* c : shownControls()) {
    if (!isLabel(c->kind())) continue;
    HWND hwnd = static_cast<HWND>(c->handle());
    std::vector<std::string> texts{c->row().text};
    for (const LaterText& later : kLaterTexts) {
      if (key == later.formKey && c->name() == later.label) texts.push_back(later.text);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    for (const std::string& text : texts) {
      if (text.empty()) continue;
      const std::wstring wide = toWide(text);
      const SIZE line = measure(hwnd, wide);
      const SIZE wrapped = measure(hwnd, wide, client.right);
      EXPECT_EQ(wrapped.cy, line.cy) << gbkToUtf8(c->name()) << " breaks \"" << gbkToUtf8(text)
                                     << "\": " << line.cx << " pixels wide in " << client.right;
      EXPECT_LE(line.cy, client.bottom)
          << gbkToUtf8(c->name()) << " cuts \"" << gbkToUtf8(text) << "\" at the bottom";
    }
  }
}

TEST_P(FormGeometry, CaptionsOfButtonsAndBoxesFitBesideTheirFrames) {
  for (ui::Control* c : shownControls()) {
    const ui::ControlKind kind = c->kind();
    const bool box = kind == ui::ControlKind::CheckBox || kind == ui::ControlKind::RadioButton;
    if ((kind != ui::ControlKind::Button && !box) || c->row().text.empty()) continue;
    HWND hwnd = static_cast<HWND>(c->handle());
    RECT client;
    GetClientRect(hwnd, &client);
    // A box's caption follows its check mark and a gap; a button's lies inside its 3-d frame.
    const int taken = box ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 2 * GetSystemMetrics(SM_CXEDGE);
    const SIZE line = measure(hwnd, toWide(c->row().text));
    EXPECT_LE(line.cx + taken, client.right)
        << gbkToUtf8(c->name()) << ": \"" << gbkToUtf8(c->row().text) << "\" is " << line.cx
        << " pixels wide";
    EXPECT_LE(line.cy, client.bottom) << gbkToUtf8(c->name());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, FormGeometry, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnock
