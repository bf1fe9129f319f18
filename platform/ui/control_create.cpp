// Making the native window of each kind of control from its form row.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "platform/ui/internal.h"
#include "platform/base/shell_calls.h"
#include "platform/base/wide.h"

namespace varnock::ui::detail {

namespace {

// Holds only what a kind adds of its own; createControlWindow puts the child, clipping, visible
// and disabled bits on top. A null className stops creation there.
struct NativeKind {
  const wchar_t* className;  // null: no native window
  DWORD style;
  DWORD exStyle;
};

NativeKind nativeKind(const ControlRow& row) {
  const bool vscroll = row.flags & kVerticalScroll;
  const bool hscroll = row.flags & kHorizontalScroll;
  DWORD scroll = (vscroll ? WS_VSCROLL : 0) | (hscroll ? WS_HSCROLL : 0);
  DWORD edge = (row.flags & kBorder) ? WS_BORDER : 0;
  DWORD exEdge = (row.flags & kSunken) ? WS_EX_CLIENTEDGE : 0;
  switch (row.kind) {
    case ControlKind::Button:
      return {L"BUTTON",
              static_cast<DWORD>((row.flags & kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  WS_TABSTOP,
              0};
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      return {L"STATIC", SS_LEFT | SS_NOTIFY | edge, exEdge};
    case ControlKind::GroupBox:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::TabControl:
      return {WC_TABCONTROLW, WS_CLIPCHILDREN | WS_TABSTOP, 0};
    case ControlKind::FileListBox:
      return {L"LISTBOX",
              LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | edge,
              exEdge};
    case ControlKind::Edit:
      // Without kBorder an edit gets the sunken edge. With kBorder it gets the thin line, and the
      // sunken edge only if kSunken is set too.
      return {L"EDIT",
              ES_AUTOHSCROLL | WS_TABSTOP | ((row.flags & kReadOnly) ? ES_READONLY : 0) | edge,
              (row.flags & kBorder) ? exEdge : WS_EX_CLIENTEDGE};
    case ControlKind::MultiLineEdit:
      // ES_AUTOHSCROLL switches word wrap off, so it goes in only with a horizontal scroll bar;
      // otherwise long lines wrap at the control's width. ES_WANTRETURN lets Enter start a new
      // line instead of pressing a dialog's default button.
      return {L"EDIT",
              ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP | scroll |
                  (hscroll ? ES_AUTOHSCROLL : 0) | ((row.flags & kReadOnly) ? ES_READONLY : 0) |
                  edge,
              (row.flags & kBorder) ? exEdge : WS_EX_CLIENTEDGE};
    case ControlKind::ComboBox:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::RadioButton:
      return {L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP, 0};
    case ControlKind::ListView:
      // The rows live in the control's own table and the list view asks for what it shows: one
      // message per row into a list view takes milliseconds a row under wine.
      return {WC_LISTVIEWW,
              LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | edge,
              (row.flags & kBorder) ? 0u : static_cast<DWORD>(WS_EX_CLIENTEDGE)};
    case ControlKind::ProgressBar:
      return {PROGRESS_CLASSW, 0, 0};
    case ControlKind::RollDownMenu:
      return {kRollMenuClass, WS_TABSTOP, exEdge};
    case ControlKind::PictureBox:
      return {kPanelClass, edge, exEdge};
    case ControlKind::Timer:
    case ControlKind::PopupMenu:
    case ControlKind::OpenFileDialog:
    case ControlKind::SaveFileDialog:
    case ControlKind::DropTarget:
      return {nullptr, 0, 0};
  }
  return {nullptr, 0, 0};
}

// Tab pages fill the display area of their tab control.
void placePages(HWND tab, const std::vector<WindowHandle>& pages) {
  RECT area{};
  GetClientRect(tab, &area);
  // FALSE turns the client rectangle into the part the tabs leave free, in the tab control's
  // client coordinates, which is what SetWindowPos takes for child windows.
  TabCtrl_AdjustRect(tab, FALSE, &area);
  for (HWND page : pages) {
    SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

struct ControlSetup {
  static void addPage(Control& c, HWND page) { c.pages_.push_back(page); }
  static const std::vector<WindowHandle>& pages(const Control& c) { return c.pages_; }
  static void setInterval(Control& c, int ms) { c.intervalMs_ = ms; }
};

// Timers and drop targets attach to the top window; kinds with a native class become children of
// `parent`. Null comes back both for a kind without a window and for a failed creation, so the
// result alone does not tell the two apart.
HWND createControlWindow(Window& window, Control& control, HWND parent, HFONT font) {
  const ControlRow& row = control.row();
  HWND top = window.handle();
  const int id = control.id();
  switch (row.kind) {
    case ControlKind::Timer:
      // The interval is kept even when it is zero or less, but then no timer starts. WM_TIMER
      // reaches the top window with the control's id as timer id; a second timer with the same id
      // there would replace the first.
      ControlSetup::setInterval(control, row.style.intervalMs);
      if (row.style.intervalMs > 0)
        SetTimer(top, static_cast<UINT_PTR>(id), static_cast<UINT>(row.style.intervalMs), nullptr);
      return nullptr;
    case ControlKind::DropTarget:
      shell::DragAcceptFiles(top, TRUE);
      return nullptr;
    default:
      break;
  }
  const NativeKind native = nativeKind(row);
  if (!native.className) return nullptr;

  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | native.style;
  if (!(row.flags & (kHidden | kOutOfView))) style |= WS_VISIBLE;
  if (row.flags & kDisabled) style |= WS_DISABLED;
  int height = row.height;
  if (row.kind == ControlKind::ComboBox) height += 200;  // room for the dropped-down list

  HWND hwnd = nullptr;
  if (row.kind == ControlKind::PictureBox) {
    hwnd = createPanel(parent, &control, id, style, row.left, row.top, row.width, row.height,
                       toWide(row.text));
    // The extended style is not among createPanel's arguments, so it is set afterwards. Windows
    // caches frame data, and SWP_FRAMECHANGED makes it work out the client area again with the new
    // edge.
    if (hwnd && native.exStyle) {
      SetWindowLongPtrW(hwnd, GWL_EXSTYLE, native.exStyle);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
  } else {
    // Lives on the stack and points into the row; its address reaches the roll menu as the
    // creation parameter. It is valid only while CreateWindowExW runs, so the window must not keep
    // the address.
    RollMenuGroups groups{&row.style.groups};
    const bool isRollMenu = row.kind == ControlKind::RollDownMenu;
    const std::wstring text =
        (row.kind == ControlKind::ListView || isRollMenu) ? std::wstring() : toWide(row.text);
    hwnd = CreateWindowExW(native.exStyle, native.className, text.c_str(), style, row.left, row.top,
                           row.width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), isRollMenu ? &groups : nullptr);
  }
  if (!hwnd) return nullptr;
  // Later rows lie above earlier ones, as in the layout tables.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // WM_SETFONT passes no ownership: the font must outlive the control's use of it.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  switch (row.kind) {
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      subclassLabel(hwnd, control);
      break;
    case ControlKind::GroupBox:
      subclassForwarder(hwnd);
      break;
    case ControlKind::TabControl: {
      for (std::size_t i = 0; i < row.style.items.size(); ++i) {
        std::wstring title = toWide(row.style.items[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        SendMessageW(hwnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        // Pages start without a size; placePages gives them one below, once the titles and tab
        // widths that decide the free area are final. Only page 0 starts visible. Pages are added
        // in item order, so page and tab indexes match.
        HWND page =
            createPanel(hwnd, nullptr, 0, WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0), 0,
                        0, 0, 0, std::wstring());
        ControlSetup::addPage(control, page);
      }
      // Page titles that do not fit side by side share the width equally.
      RECT last{};
      RECT client{};
      GetClientRect(hwnd, &client);
      const int count = static_cast<int>(row.style.items.size());
      // The count is tested first because it gives the last index and the divisor. With a client
      // width of 404 and four titles ending at 450, each tab becomes (404 - 4) / 4 = 100 wide;
      // titles ending within 404 keep their natural widths.
      if (count > 0 && TabCtrl_GetItemRect(hwnd, count - 1, &last) && last.right > client.right) {
        // TCM_SETITEMSIZE sets the width only of fixed-width tabs, so the style goes in first. The
        // height is read back from the first tab and passed on unchanged.
        SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | TCS_FIXEDWIDTH);
        RECT first{};
        TabCtrl_GetItemRect(hwnd, 0, &first);
        SendMessageW(hwnd, TCM_SETITEMSIZE, 0,
                     MAKELPARAM((client.right - 4) / count, first.bottom - first.top));
      }
      placePages(hwnd, ControlSetup::pages(control));
      break;
    }
    case ControlKind::ComboBox:
      for (const std::string& item : row.style.items) {
        SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(item).c_str()));
      }
      // Comes after the strings, as the index must name an existing item. The box has no CBS_SORT,
      // so indexes follow the row's order. A negative value leaves nothing selected.
      if (row.style.selected >= 0)
        SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(row.style.selected), 0);
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      if (row.flags & kChecked) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::ListView: {
      SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      const int columns = static_cast<int>(row.style.items.size());
      for (int i = 0; i < columns; ++i) {
        std::wstring title = toWide(row.style.items[static_cast<std::size_t>(i)]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        const auto& widths = row.style.columnWidths;
        // A column past the end of columnWidths gets an equal share of the row's width: 304 wide
        // with three columns gives (304 - 4) / 3 = 100. The loop does not run with zero columns,
        // so the divisor is at least 1.
        column.cx = static_cast<std::size_t>(i) < widths.size()
                        ? widths[static_cast<std::size_t>(i)]
                        : (row.width - 4) / columns;
        column.pszText = title.data();
        SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
      }
      break;
    }
    case ControlKind::ProgressBar:
      SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
      break;
    default:
      break;
  }
  return hwnd;
}

}  // namespace varnock::ui::detail
