#include "appearance/decor/marquee.h"

namespace varnock {

namespace {

bool horizontal(int direction) { return direction == kScrollLeft || direction == kScrollRight; }

// A copy count that keeps a tiny text in a huge label from drawing without end.
constexpr int kMaxCopies = 4096;

}  // namespace

int validDirection(int direction) { return direction < 0 || direction > 3 ? 0 : direction; }

int validInset(int inset) { return inset < 0 ? 0 : inset; }

MarqueeMeasure marqueeMeasure(const MarqueeSettings& settings, int width, int height,
                              bool hasLineBreak) {
  MarqueeMeasure measure;
  measure.format = kDtNoPrefix;
  const int inset = settings.inset;
  if (horizontal(settings.direction)) {
    measure.bounds = {0, inset, width + 1000, height - inset};
    if (!hasLineBreak) measure.format |= kDtSingleLine;
  } else {
    measure.bounds = {inset, 0, width - inset, height + 1000};
    measure.format |= kDtWordBreak | kDtEditControl;
  }
  return measure;
}

MarqueeLayout marqueeLayout(const MarqueeSettings& settings, std::uint32_t format, int width,
                            int height, int textWidth, int textHeight) {
  const int inset = settings.inset;
  const bool continuous = settings.continuous;
  MarqueeLayout layout;
  layout.format = format;
  int x = 0;
  int y = 0;
  switch (settings.direction) {
    case kScrollLeft:
      x = continuous ? inset : width - inset;
      break;
    case kScrollRight:
      x = continuous ? width - textWidth - inset : inset - textWidth;
      break;
    case kScrollUp:
      y = continuous ? height - textHeight - inset : height - inset;
      break;
    default:  // down
      y = continuous ? height - textHeight - inset : inset - textHeight;
      break;
  }
  if (horizontal(settings.direction)) {
    if (format & kDtSingleLine) {
      y = (height - textHeight) / 2;
    } else if (settings.verticalAlign == 0) {
      y = inset;
    } else if (settings.verticalAlign == 2) {
      y = height - textHeight - inset;
    } else {
      y = (height - textHeight) / 2;
    }
  } else if (settings.horizontalAlign == 1) {
    x = (width - textWidth) / 2;
    layout.format |= kDtCenter;
  } else if (settings.horizontalAlign == 2) {
    x = width - textWidth - inset;
    layout.format |= kDtRight;
  } else {
    x = inset;
  }
  layout.textRect = {x, y, x + textWidth, y + textHeight};
  return layout;
}

DecorRect marqueeStep(const MarqueeSettings& settings, const DecorRect& textRect, int width,
                      int height) {
  if (textRect.width() < 1) return textRect;
  const int inset = settings.inset;
  const int w = textRect.width();
  const int h = textRect.height();
  DecorRect r = textRect;
  switch (settings.direction) {
    case kScrollLeft:
      r.left -= kMarqueeStep;
      r.right -= kMarqueeStep;
      if (r.right < inset) {
        r.left = settings.continuous ? r.right + kMarqueeStep : width;
        r.right = r.left + w;
      }
      break;
    case kScrollRight:
      r.left += kMarqueeStep;
      r.right += kMarqueeStep;
      if (r.left > width - inset) {
        r.right = settings.continuous ? r.left - kMarqueeStep : 0;
        r.left = r.right - w;
      }
      break;
    case kScrollUp:
      r.top -= kMarqueeStep;
      r.bottom -= kMarqueeStep;
      if (r.bottom < inset) {
        r.top = settings.continuous ? r.bottom + kMarqueeStep : height;
        r.bottom = r.top + h;
      }
      break;
    default:  // down
      r.top += kMarqueeStep;
      r.bottom += kMarqueeStep;
      if (r.top > height - inset) {
        r.bottom = settings.continuous ? r.top - kMarqueeStep : 0;
        r.top = r.bottom - h;
      }
      break;
  }
  return r;
}

std::vector<DecorRect> marqueeCopies(const MarqueeSettings& settings, const DecorRect& textRect,
                                     int width, int height) {
  std::vector<DecorRect> copies;
  if (textRect.width() < 1) return copies;
  const int dx = textRect.width() + kMarqueeStep;
  const int dy = textRect.height() + kMarqueeStep;
  DecorRect r = textRect;
  auto shift = [&r](int x, int y) {
    r.left += x;
    r.right += x;
    r.top += y;
    r.bottom += y;
  };
  auto inside = [&] {
    switch (settings.direction) {
      case kScrollLeft:
        return r.left < width;
      case kScrollRight:
        return r.right > 0;
      case kScrollUp:
        return r.top < height;
      default:
        return r.bottom > 0;
    }
  };
  // Copies are drawn while they still reach into the label, the first one included.
  while (inside() && static_cast<int>(copies.size()) < kMaxCopies) {
    copies.push_back(r);
    if (!settings.continuous) break;
    switch (settings.direction) {
      case kScrollLeft:
        shift(dx, 0);
        break;
      case kScrollRight:
        shift(-dx, 0);
        break;
      case kScrollUp:
        shift(0, dy);
        break;
      default:
        shift(0, -dy);
        break;
    }
  }
  return copies;
}

}  // namespace varnock
