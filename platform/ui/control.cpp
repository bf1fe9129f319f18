// Control properties: each is one message to the control's native window.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/ui/internal.h"
#include "platform/ui/properties.h"
#include "platform/base/wide.h"

namespace varnock::ui {

namespace {

// Static, so that the reference row() hands out for a control without a row stays valid.
const ControlRow& emptyRow() {
  static const ControlRow row{};
  return row;
}

// Converts the window's screen rectangle to the parent's client coordinates, which are the ones
// MoveWindow expects for a child, so left() and top() can be passed back to move(). The 2 makes
// MapWindowPoints treat the RECT as two points. Without a window the result is all zeros.
RECT placeInParent(HWND hwnd) {
  RECT r{};
  if (!hwnd) return r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Asks for the length first, so that the buffer fits the item and its terminator: "abc" gives
// length 3, a buffer of 4 and a final string of 3. Both native error codes are negative, so an
// index the list does not have ends in an empty string.
std::string listText(HWND hwnd, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = SendMessageW(hwnd, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(hwnd, textMessage, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(text.data()));
  if (got < 0) return {};
  text.resize(static_cast<std::size_t>(got));
  return fromWide(text);
}

// Folds only the letters A to Z, so "REPORT.TXT" ends with ".txt" but accented letters must match
// exactly. An empty suffix matches nothing, which lets setFolder list every file when no suffix is
// to be left out.
bool endsWithIgnoringCase(std::wstring_view name, std::wstring_view suffix) {
  if (suffix.empty() || name.size() < suffix.size()) return false;
  const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
  const std::wstring_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(),
                    [&](wchar_t a, wchar_t b) { return lower(a) == lower(b); });
}

}  // namespace

// A negative row makes a control that belongs to no row of the form: its id is 0 and takes()
// refuses it. Otherwise the id follows from the row, so row 3 gets kFirstControlId + 3.
Control::Control(Window& owner, int row)
    : owner_(owner), row_(row), id_(row < 0 ? 0 : kFirstControlId + row) {}

Control::~Control() = default;

// The gate in front of the members that suit only some kinds of control. A wrong kind is reported
// under the name of the call, and the caller then does nothing or returns its neutral value. A
// control without a row is refused without a report.
bool Control::takes(std::string_view call, std::initializer_list<ControlKind> kinds) const {
  if (row_ < 0) return false;
  if (std::find(kinds.begin(), kinds.end(), kind()) != kinds.end()) return true;
  detail::reportWrongKind(owner_.form().window.key, name(), kind(), call);
  return false;
}

const ControlRow& Control::row() const {
  if (row_ < 0) return emptyRow();
  return owner_.form().controls[static_cast<std::size_t>(row_)];
}

std::string Control::text() const { return windowText(handle_); }
void Control::setText(std::string_view text) { setWindowText(handle_, text); }
bool Control::visible() const { return windowVisible(handle_); }
void Control::setVisible(bool visible) { setWindowVisible(handle_, visible); }
bool Control::enabled() const { return handle_ && IsWindowEnabled(handle_); }
void Control::setEnabled(bool enabled) {
  if (handle_) EnableWindow(handle_, enabled);
}

void Control::move(int left, int top, int width, int height) {
  if (handle_) MoveWindow(handle_, left, top, width, height, TRUE);
}
int Control::left() const { return placeInParent(handle_).left; }
int Control::top() const { return placeInParent(handle_).top; }
int Control::width() const {
  const RECT r = placeInParent(handle_);
  return r.right - r.left;
}
int Control::height() const {
  const RECT r = placeInParent(handle_);
  return r.bottom - r.top;
}

// The native control is not told the colour; it is stored here and the repaint gives it a chance
// to show. Without a window it is still remembered.
void Control::setTextColor(std::uint32_t color) {
  textColor_ = color;
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void Control::appendText(std::string_view text) {
  if (!takes("appendText", {ControlKind::Edit, ControlKind::MultiLineEdit}) || !handle_) return;
  const LRESULT end = SendMessageW(handle_, WM_GETTEXTLENGTH, 0, 0);
  // Start and end are both the text length, which empties the selection and puts the caret last;
  // otherwise the next message would overwrite whatever the user had selected. The FALSE there
  // keeps the addition out of the undo buffer.
  SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(handle_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(toWide(text).c_str()));
  SendMessageW(handle_, EM_SCROLLCARET, 0, 0);
}

// Replaces the current selection, or inserts at the caret when nothing is selected. Unlike
// appendText, the change can be undone by the user.
void Control::insertText(std::string_view text) {
  if (takes("insertText", {ControlKind::Edit, ControlKind::MultiLineEdit}) && handle_)
    SendMessageW(handle_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(toWide(text).c_str()));
}

bool Control::checked() const {
  return takes("checked", {ControlKind::CheckBox, ControlKind::RadioButton}) && handle_ &&
         SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Control::setChecked(bool checked) {
  if (!takes("setChecked", {ControlKind::CheckBox, ControlKind::RadioButton}) || !handle_) return;
  SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK changes just the button it is sent to, so checking a radio button from code leaves
  // its neighbours checked unless they are cleared below.
  if (!checked || kind() != ControlKind::RadioButton) return;
  // Radio buttons of one parent exclude each other.
  const ControlRow& mine = row();
  for (const ControlRow& other : owner_.form().controls) {
    // A group is the same parent name and the same page: two radio buttons on page 1 of a tab
    // control exclude each other, while one on page 2 keeps its state.
    if (other.kind == ControlKind::RadioButton && other.name != mine.name &&
        other.parent.name == mine.parent.name && other.parent.page == mine.parent.page) {
      Control& sibling = owner_.control(other.name);
      if (sibling.handle_) SendMessageW(sibling.handle_, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

int Control::itemCount() const {
  if (!takes("itemCount",
             {ControlKind::ComboBox, ControlKind::FileListBox, ControlKind::ListView}) ||
      !handle_)
    return 0;
  switch (kind()) {
    case ControlKind::ComboBox:
      return static_cast<int>(SendMessageW(handle_, CB_GETCOUNT, 0, 0));
    case ControlKind::FileListBox:
      return static_cast<int>(SendMessageW(handle_, LB_GETCOUNT, 0, 0));
    case ControlKind::ListView:
      // During a batch addRow does not tell the list view about new rows, so its own count lags
      // behind and rows_ has the right one.
      return batching_ ? static_cast<int>(rows_.size())
                       : static_cast<int>(SendMessageW(handle_, LVM_GETITEMCOUNT, 0, 0));
    default:
      return 0;
  }
}

std::string Control::itemText(int index) const {
  if (!takes("itemText",
             {ControlKind::ComboBox, ControlKind::FileListBox, ControlKind::ListView}) ||
      !handle_ || index < 0)
    return {};
  switch (kind()) {
    case ControlKind::ComboBox:
      return listText(handle_, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
    case ControlKind::FileListBox:
      return listText(handle_, LB_GETTEXTLEN, LB_GETTEXT, index);
    case ControlKind::ListView:
      return cell(index, 0);
    default:
      return {};
  }
}

int Control::selectedIndex() const {
  if (!takes("selectedIndex",
             {ControlKind::ComboBox, ControlKind::FileListBox, ControlKind::ListView}) ||
      !handle_)
    return -1;
  switch (kind()) {
    case ControlKind::ComboBox:
      return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
    case ControlKind::FileListBox:
      return static_cast<int>(SendMessageW(handle_, LB_GETCURSEL, 0, 0));
    case ControlKind::ListView:
      // Starting the search at -1 includes row 0. With several rows selected this gives the first,
      // and with none it gives -1, the same answer as for a control without a window.
      return static_cast<int>(
          SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    default:
      return -1;
  }
}

// The combo box and list box messages send the parent no selection-change notification, so a
// caller that depends on the change must act on it itself.
void Control::setSelectedIndex(int index) {
  if (!takes("setSelectedIndex",
             {ControlKind::ComboBox, ControlKind::FileListBox, ControlKind::ListView}) ||
      !handle_)
    return;
  switch (kind()) {
    case ControlKind::ComboBox:
      SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      break;
    case ControlKind::FileListBox:
      SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      break;
    case ControlKind::ListView: {
      LVITEMW item{};
      // The mask names the bits to change; a state bit missing from it would be ignored.
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(handle_, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
      break;
    }
    default:
      break;
  }
}

void Control::addItem(std::string_view text) {
  if (!takes("addItem", {ControlKind::ComboBox, ControlKind::FileListBox, ControlKind::ListView}) ||
      !handle_)
    return;
  const std::wstring wide = toWide(text);
  switch (kind()) {
    case ControlKind::ComboBox:
      SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      break;
    case ControlKind::FileListBox:
      SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      break;
    // The text of a list view row lives in rows_, so the row has to go through addRow, not a
    // native insert.
    case ControlKind::ListView:
      (void)addRow(text);
      break;
    default:
      break;
  }
}

void Control::clearItems() {
  if (!takes("clearItems",
             {ControlKind::ComboBox, ControlKind::FileListBox, ControlKind::ListView}) ||
      !handle_)
    return;
  switch (kind()) {
    case ControlKind::ComboBox:
      SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
      break;
    case ControlKind::FileListBox:
      SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
      break;
    case ControlKind::ListView:
      // rows_ holds the text and the native list the count, so both must be emptied. With rows_
      // cleared first, a request for text that arrives in between finds no row and gets an empty
      // string.
      rows_.clear();
      SendMessageW(handle_, LVM_DELETEALLITEMS, 0, 0);
      break;
    default:
      break;
  }
}

// Remembers the folder even without a window, then refills the list with the names of the files
// directly inside it, leaving out subfolders and names with the given suffix. An empty folder
// name, or a folder that cannot be searched, leaves the list empty.
void Control::setFolder(std::string_view folder, std::string_view unlistedSuffix) {
  if (!takes("setFolder", {ControlKind::FileListBox})) return;
  const std::wstring suffix = toWide(unlistedSuffix);
  folder_ = std::string(folder);
  if (!handle_) return;
  // Drawing is off while the list is refilled, so that it does not repaint for each name. Every
  // path from here must reach the line that turns it on again.
  SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
  if (!folder_.empty()) {
    std::wstring pattern = toWide(folder_);
    // The search needs a separator before the wildcard, but only one: both "C:\logs" and
    // "C:\logs\" become "C:\logs\*".
    if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !endsWithIgnoringCase(found.cFileName, suffix)) {
          SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
  }
  SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(handle_, nullptr, TRUE);
}

const std::string& Control::folder() const {
  (void)takes("folder", {ControlKind::FileListBox});
  return folder_;  // empty but for a file list box
}

std::string Control::selectedName() const {
  if (!takes("selectedName", {ControlKind::FileListBox})) return {};
  // With nothing selected the index is -1, which itemText turns into an empty string.
  return itemText(selectedIndex());
}

int Control::currentPage() const {
  return takes("currentPage", {ControlKind::TabControl}) && handle_
             ? static_cast<int>(SendMessageW(handle_, TCM_GETCURSEL, 0, 0))
             : -1;
}

void Control::setCurrentPage(int page) {
  if (!takes("setCurrentPage", {ControlKind::TabControl}) || !handle_ || page < 0 ||
      static_cast<std::size_t>(page) >= pages_.size())
    return;
  // TCM_SETCURSEL sends no change notification, so the page windows are switched by hand: the
  // chosen one is shown and the others are hidden.
  SendMessageW(handle_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    ShowWindow(pages_[i], static_cast<int>(i) == page ? SW_SHOW : SW_HIDE);
  }
}

int Control::currentGroup() const {
  return takes("currentGroup", {ControlKind::RollDownMenu}) && handle_
             ? static_cast<int>(SendMessageW(handle_, detail::kRollGetGroup, 0, 0))
             : -1;
}

int Control::currentItem() const {
  return takes("currentItem", {ControlKind::RollDownMenu}) && handle_
             ? static_cast<int>(SendMessageW(handle_, detail::kRollGetItem, 0, 0))
             : -1;
}

void Control::openGroup(int group) {
  if (takes("openGroup", {ControlKind::RollDownMenu}) && handle_ && group >= 0)
    SendMessageW(handle_, detail::kRollOpenGroup, static_cast<WPARAM>(group), 0);
}

// The timer belongs to the owner's top-level window under this control's id. Any running one is
// stopped first, so 0 or a negative value, stored as 0, simply leaves it off. Without a window
// only the interval is remembered.
void Control::setInterval(int milliseconds) {
  if (!takes("setInterval", {ControlKind::Timer})) return;
  intervalMs_ = std::max(milliseconds, 0);
  HWND top = owner_.handle();
  if (!top) return;
  KillTimer(top, static_cast<UINT_PTR>(id_));
  if (intervalMs_ > 0)
    SetTimer(top, static_cast<UINT_PTR>(id_), static_cast<UINT>(intervalMs_), nullptr);
}

int Control::interval() const { return takes("interval", {ControlKind::Timer}) ? intervalMs_ : 0; }

void Control::popUp() {
  if (!takes("popUp", {ControlKind::PopupMenu})) return;
  HWND top = owner_.handle();
  if (!top) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const auto& items = row().style.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Ids start at 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
    // The first item is therefore id 1 and is reported to the handler as 0.
    AppendMenuW(menu, MF_STRING, i + 1, toWide(items[i]).c_str());
  }
  POINT at{};
  if (owner_.trayAnchored_) {
    at = {owner_.trayAnchorX_, owner_.trayAnchorY_};
  } else {
    GetCursorPos(&at);
  }
  // The menu's owner must be the foreground window, or the menu of a tray icon would not close
  // when the user clicks elsewhere. The hidden hand-off window owns it, so that a window that
  // never takes the focus (a panel) does not take it for its menu either.
  HWND owner = detail::handOffWindow() ? detail::handOffWindow() : top;
  SetForegroundWindow(owner);
  // Blocks until the menu closes. The flags bring the choice back as the return value and keep the
  // owner window from being notified of it.
  const int chosen = static_cast<int>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
  // The usual companion of SetForegroundWindow for tray menus: an empty message gets the owner's
  // queue moving, without which the next menu may close as soon as it opens.
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen > 0 && onItemChosen) {
    // Runs a copy, so that the handler may assign a new onItemChosen without destroying the
    // function being executed. The menu is already gone, and no member is used after the call.
    auto call = onItemChosen;
    call(0, chosen - 1);
  }
}

FileDialogResult Control::showDialog(std::string_view initialName, unsigned options) {
  if (!takes("showDialog", {ControlKind::OpenFileDialog, ControlKind::SaveFileDialog})) return {};
  switch (kind()) {
    case ControlKind::OpenFileDialog:
      return showOpenFileDialog(owner_.handle(), row().text, initialName, options);
    case ControlKind::SaveFileDialog:
      return showSaveFileDialog(owner_.handle(), row().text, initialName, options);
    default:
      return {};
  }
}

// Drops stored rows beyond the native count, so that an index means the same row in both: with 5
// rows stored and 3 counted, the last 2 go. It never adds rows. Callers check handle_ first, since
// a missing window would count as 0 and empty rows_.
void Control::keepRowsTheListCounts() {
  if (batching_) return;  // counted when the batch began; the list view learns its count at the end
  const auto counted =
      static_cast<std::size_t>(std::max<LRESULT>(SendMessageW(handle_, LVM_GETITEMCOUNT, 0, 0), 0));
  if (counted < rows_.size()) rows_.resize(counted);
}

void Control::setCell(int rowIndex, int column, std::string_view text) {
  if (!takes("setCell", {ControlKind::ListView}) || !handle_) return;
  keepRowsTheListCounts();
  if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= rows_.size() || column < 0) return;
  auto& cells = rows_[static_cast<std::size_t>(rowIndex)];
  // A row grows only when a further column is written: setting column 2 of a row with one cell
  // makes three cells, the middle one empty.
  if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(column + 1);
  cells[static_cast<std::size_t>(column)] = toWide(text);
  if (!batching_) SendMessageW(handle_, LVM_REDRAWITEMS, static_cast<WPARAM>(rowIndex), rowIndex);
}

std::string Control::cell(int rowIndex, int column) const {
  if (!takes("cell", {ControlKind::ListView}) || !handle_) return {};
  const LRESULT counted = itemCount();
  // Being const, this cannot trim rows_ as setCell does, so the index must lie within both the
  // list's count and the stored rows.
  if (rowIndex < 0 || rowIndex >= counted || static_cast<std::size_t>(rowIndex) >= rows_.size() ||
      column < 0)
    return {};
  const auto& cells = rows_[static_cast<std::size_t>(rowIndex)];
  return static_cast<std::size_t>(column) < cells.size()
             ? fromWide(cells[static_cast<std::size_t>(column)])
             : std::string();
}

int Control::addRow(std::string_view firstColumn) {
  if (!takes("addRow", {ControlKind::ListView}) || !handle_) return -1;
  keepRowsTheListCounts();
  rows_.push_back({toWide(firstColumn)});
  const int index = static_cast<int>(rows_.size()) - 1;
  // In a batch the index is already valid for setCell; the list view hears of the row when the
  // RowBatch ends.
  if (batching_) return index;
  // The flags keep the list from repainting as a whole and from scrolling for each added row; the
  // next message redraws the new row alone.
  SendMessageW(handle_, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows_.size()),
               LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  SendMessageW(handle_, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
  return index;
}

// Fills the text buffer of a list view's display request from rows_. dispInfo must point to an
// NMLVDISPINFOW. The buffer is set to an empty string first, so a row or column that is not stored
// shows as blank.
void Control::showCell(void* dispInfo) const {
  auto& item = static_cast<NMLVDISPINFOW*>(dispInfo)->item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  item.pszText[0] = L'\0';
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows_.size() || item.iSubItem < 0)
    return;
  const auto& cells = rows_[static_cast<std::size_t>(item.iItem)];
  if (static_cast<std::size_t>(item.iSubItem) >= cells.size()) return;
  const std::wstring& text = cells[static_cast<std::size_t>(item.iSubItem)];
  // Leaves room for the terminator: with cchTextMax 10, a text of 15 characters is cut to 9 and
  // the null goes to index 9.
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
  std::copy_n(text.data(), length, item.pszText);
  item.pszText[length] = L'\0';
}

RowBatch::RowBatch(Control& list, int expectedRows) : list_(list) {
  if (!list_.takes("RowBatch", {ControlKind::ListView}) || !list_.handle_) return;
  // Must come before the flag is set, because the trimming does nothing once a batch is running.
  list_.keepRowsTheListCounts();
  list_.batching_ = true;
  list_.rows_.reserve(list_.rows_.size() + static_cast<std::size_t>(std::max(expectedRows, 0)));
}

// Tells the list view the final count once and asks for one repaint, however many rows were added.
// If the constructor refused the control the flag is not set and nothing is sent. The flag is
// cleared first, so that itemCount relies on the native count again.
RowBatch::~RowBatch() {
  if (!list_.batching_) return;
  list_.batching_ = false;
  SendMessageW(list_.handle_, LVM_SETITEMCOUNT, static_cast<WPARAM>(list_.rows_.size()),
               LVSICF_NOSCROLL);
  InvalidateRect(list_.handle_, nullptr, TRUE);
}

// The value is not limited here; the native bar holds it within its own range.
void Control::setProgress(int percent) {
  if (takes("setProgress", {ControlKind::ProgressBar}) && handle_)
    SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

int Control::progress() const {
  return takes("progress", {ControlKind::ProgressBar}) && handle_
             ? static_cast<int>(SendMessageW(handle_, PBM_GETPOS, 0, 0))
             : 0;
}

void Control::focus() {
  if (handle_) SetFocus(handle_);
}

}  // namespace varnock::ui
