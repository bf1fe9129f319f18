#pragma once
// A push button drawn by the program: the system's push-button frame for its state (normal,
// hot, pressed, disabled), its caption and icon, and on request a busy indicator left of the
// caption, eight squares on a 3 x 3 grid whose intensity circles clockwise one step every
// 180 ms.
//
//   g_updateButtonDecorator->attach(button.handle(), 0, 0);
//   g_updateButtonDecorator->setBusy(1);
//
// One decorator serves one live button at a time; it lets go of the button when the button is
// destroyed. User-interface thread only.

#include <cstdint>
#include <memory>

#include "appearance/decor/busy_button_layout.h"
#include "platform/ui/handles.h"

namespace varnock {

class ButtonDecorator {
 public:
  // Face: the system's button-face colour; accent RGB(58, 144, 210); caption: the system's
  // button-text colour.
  ButtonDecorator();
  ~ButtonDecorator();
  ButtonDecorator(const ButtonDecorator&) = delete;
  ButtonDecorator& operator=(const ButtonDecorator&) = delete;

  // 1 when the decorator took over `button`; 0 when it still serves a live button or `button`
  // is not a window. A non-zero useAccent makes `accent` the indicator's colour.
  int attach(ui::WindowHandle button, std::uint32_t accent = 0, int useAccent = 0);
  // Switches the busy indicator on (non-zero) or off.
  void setBusy(int on);

  [[nodiscard]] bool busy() const;
  [[nodiscard]] int phase() const;
  [[nodiscard]] int state() const;  // a ButtonFace value
  [[nodiscard]] std::uint32_t accentColor() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace varnock
