// Form tables: a window and its controls described as rows that read like a layout table
// (name, kind, parent, left, top, width, height, initial text, flags, style).
// Portable: no Win32 here, so form tables build in every tree and outside processes (tests)
// can find a control of a running program by its name.
//
//   const ui::Form& pendingForm() {
//     static const ui::Form form{
//         {"PendingWindow", "待添加", 380, 250, ui::Frame::Fixed, ui::kCentred},
//         {{"编辑框1", ui::ControlKind::MultiLineEdit, {}, 8, 8, 360, 144, "...", ui::kSunken}}};
//     return form;
//   }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnock::ui {

enum class ControlKind {
  Button,
  Label,             // static text
  TransparentLabel,  // static text drawn over its parent's background
  PictureBox,        // a bitmap resource named by the row's text; may hold children
  GroupBox,          // frame with an optional caption; may hold children
  TabControl,        // pages named by style.items; children name it as parent with a page
  Timer,             // never visible; style.intervalMs, 0 = stopped
  FileListBox,       // the files of one folder, sorted
  RollDownMenu,      // style.groups; one group open at a time
  Edit,              // one line
  MultiLineEdit,
  PopupMenu,  // style.items; shown by Control::popUp
  ComboBox,   // drop-down list, not editable; style.items, style.selected
  CheckBox,
  RadioButton,     // radio buttons with the same parent exclude each other
  OpenFileDialog,  // not a window: the row's text is the filter "description|pattern|..."
  SaveFileDialog,
  DropTarget,   // not a window: the whole window accepts files dropped from the shell
  ListView,     // report view; style.items are the column titles
  ProgressBar,  // 0..100
};

// Row flags; a row without flags is a visible, enabled control.
enum ControlFlag : unsigned {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kVerticalScroll = 1u << 2,
  kHorizontalScroll = 1u << 3,
  kBorder = 1u << 4,  // single-line border
  kSunken = 1u << 5,  // sunken (client edge) border
  kReadOnly = 1u << 6,
  kChecked = 1u << 7,  // check box or radio button checked at start
  // Never shown: a value holder placed outside the client area. Made hidden, so that neither
  // the pointer nor the Tab key can land in a box the user cannot see.
  kOutOfView = 1u << 8,
  kDefaultButton = 1u << 9,  // the button Enter presses wherever the focus does not take Enter
};

inline constexpr std::uint32_t kNoColor = 0xFF000000u;  // colours otherwise are 0x00BBGGRR

// The parent of a control: empty = the window itself; a control name; or a page of a tab
// control, written {"选择夹1", 2}.
struct Parent {
  std::string name;
  int page = -1;
  Parent() = default;
  Parent(const char* controlName) : name(controlName) {}
  Parent(const char* tabControl, int tabPage) : name(tabControl), page(tabPage) {}
};

struct MenuGroup {
  std::string title;
  std::vector<std::string> items;
};

// What some kinds need beyond place and text; written with designated initialisers,
// e.g. {.fontName = "黑体", .fontHeight = 16} or {.intervalMs = 100}.
struct Style {
  std::string fontName;  // empty: the window's default font
  int fontHeight = 0;    // character height in pixels; 0: 12
  bool bold = false;
  std::uint32_t textColor = kNoColor;
  int intervalMs = 0;              // timers
  std::vector<std::string> items;  // tab pages, combo items, pop-up items, list-view columns
  std::vector<int> columnWidths;   // list views: pixels per column (0 hides one); empty: equal
  std::vector<MenuGroup> groups;   // roll-down menus
  int selected = -1;               // combo box: item selected at start
};

struct ControlRow {
  std::string name;
  ControlKind kind = ControlKind::Label;
  Parent parent;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string text;  // initial text (GBK); a picture's resource name; a dialog's filter
  unsigned flags = 0;
  Style style = {};
};

enum class Frame {
  None,       // no border, no title bar; dragged by any point of its surface
  Fixed,      // title bar, minimise box, not resizable
  Resizable,  // title bar, minimise box, sizing border
};

enum WindowFlag : unsigned {
  kCentred = 1u << 0,  // centred on the screen when opened
  kTopmost = 1u << 1,  // always on top of other windows
};

struct WindowSpec {
  std::string key;    // ASCII, e.g. "ToolbarWindow"; the window class is "Varnock." + key
  std::string title;  // GBK
  int width = 0;      // outer size
  int height = 0;
  Frame frame = Frame::Fixed;
  unsigned flags = 0;

  WindowSpec() = default;
  WindowSpec(std::string windowKey, std::string windowTitle, int outerWidth, int outerHeight,
             Frame windowFrame = Frame::Fixed, unsigned windowFlags = 0)
      : key(std::move(windowKey)),
        title(std::move(windowTitle)),
        width(outerWidth),
        height(outerHeight),
        frame(windowFrame),
        flags(windowFlags) {}
};

// Control ids are fixed by the row: kFirstControlId + row index.
inline constexpr int kFirstControlId = 1000;

struct Form {
  WindowSpec window;
  std::vector<ControlRow> controls;

  // Row index of a control, -1 when the form has none of that name.
  [[nodiscard]] int rowIndex(std::string_view name) const {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }
  // Control id of a named control, 0 when the form has none of that name.
  [[nodiscard]] int controlId(std::string_view name) const {
    const int row = rowIndex(name);
    return row < 0 ? 0 : kFirstControlId + row;
  }
};

}  // namespace varnock::ui
