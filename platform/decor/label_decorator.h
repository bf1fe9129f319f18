#pragma once
// A label turned into a marquee: the decorator takes over the label's painting, draws its text
// off-screen over a solid background and moves it 5 pixels on every tick of its timer, starting
// again once the text has left. It keeps following the label's own text and font.
//
//   g_noticeLabelDecorator->attach(label.handle(), 0, 0);
//   g_noticeLabelDecorator->setInset(5);
//   g_noticeLabelDecorator->setPauseOnHover(1);
//
// One decorator serves one live label at a time; it lets go of the label when the label is
// destroyed, so it can serve the next one. User-interface thread only.

#include <cstdint>
#include <memory>

#include "appearance/decor/marquee.h"
#include "platform/ui/handles.h"

namespace varnock {

class LabelDecorator {
 public:
  // Background: the system's button-face colour; text: the system's window-text colour.
  LabelDecorator();
  // Lets go of a label it still serves.
  ~LabelDecorator();
  LabelDecorator(const LabelDecorator&) = delete;
  LabelDecorator& operator=(const LabelDecorator&) = delete;

  // 1 when the decorator took over `label`; 0 when it still serves a live label or `label` is
  // not a window.
  int attach(ui::WindowHandle label, int continuous = 0, int direction = 0);
  // Inner margin on all four sides; a negative value is 0. Lays the text out anew.
  void setInset(int pixels);
  void setPauseOnHover(int flag);

  [[nodiscard]] int inset() const;
  [[nodiscard]] int intervalMs() const;
  [[nodiscard]] bool pauseOnHover() const;
  // Where the first copy of the text is drawn (all 0 before the first paint or without text).
  [[nodiscard]] DecorRect textRect() const;
  // Whether the scrolling timer runs.
  [[nodiscard]] bool scrolling() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace varnock
