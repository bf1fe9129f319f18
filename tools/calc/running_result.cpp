#include "tools/calc/running_result.h"

#include <cstddef>

#include "text/numbers.h"
#include "tools/calc/whole_number.h"

namespace varnock {
namespace {

// An exact value: a sign over a fraction in lowest terms with a positive denominator.
struct Fraction {
  bool negative = false;
  WholeNumber numerator;
  WholeNumber denominator{1};
};

bool withinBounds(const Fraction& value) {
  return value.numerator.digitCount() <= kRunningResultDigits &&
         value.denominator.digitCount() <= kRunningResultDigits;
}

// Lowest terms, and zero without a sign; false when the value outgrew the bounds.
bool normalise(Fraction& value) {
  if (value.numerator.isZero()) {
    value = Fraction{};
    return true;
  }
  const WholeNumber common = gcd(value.numerator, value.denominator);
  WholeNumber rest;
  divide(value.numerator, common, value.numerator, rest);
  divide(value.denominator, common, value.denominator, rest);
  return withinBounds(value);
}

bool add(Fraction& a, const Fraction& b) {
  const WholeNumber left = a.numerator * b.denominator;
  const WholeNumber right = b.numerator * a.denominator;
  if (a.negative == b.negative) {
    a.numerator = left + right;
  } else if (compare(left, right) >= 0) {
    a.numerator = left - right;
  } else {
    a.numerator = right - left;
    a.negative = b.negative;
  }
  a.denominator = a.denominator * b.denominator;
  return normalise(a);
}

bool multiply(Fraction& a, const Fraction& b) {
  a.negative = a.negative != b.negative;
  a.numerator = a.numerator * b.numerator;
  a.denominator = a.denominator * b.denominator;
  return normalise(a);
}

bool divideBy(Fraction& a, const Fraction& b) {
  if (b.numerator.isZero()) return false;
  a.negative = a.negative != b.negative;
  a.numerator = a.numerator * b.denominator;
  a.denominator = a.denominator * b.numerator;
  return normalise(a);
}

// Recursive descent over the folded text; every rule gives false on an error, which ends the
// whole evaluation. Depth is bounded so that a pasted wall of brackets cannot exhaust the stack.
class Parser {
 public:
  Parser(std::string_view text, TrailingOperator trailing) : text_(text), trailing_(trailing) {}

  std::optional<Fraction> whole() {
    Fraction value;
    if (!sum(value) || peek() != '\0' || position_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  static constexpr int kMaxDepth = 64;

  // The next byte that is not a blank or inside a remark; '\0' at the end, and also on an
  // unclosed remark, which then fails whatever rule asked.
  char peek() {
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++position_;
      } else if (c == '[') {
        if (!skipRemark()) return '\0';
      } else {
        return c;
      }
    }
    return '\0';
  }

  // Past the "]" that closes the remark at the position; a double-byte character's second
  // byte can be "]" too, so the remark is read character by character.
  bool skipRemark() {
    for (std::size_t i = position_ + 1; i < text_.size(); ++i) {
      if (text_[i] == ']') {
        position_ = i + 1;
        return true;
      }
      if (static_cast<unsigned char>(text_[i]) >= 0x81) ++i;
    }
    return false;
  }

  bool sum(Fraction& value) {
    if (!product(value)) return false;
    for (char op = peek(); op == '+' || op == '-'; op = peek()) {
      ++position_;
      if (endsAfterOperator()) return true;
      Fraction next;
      if (!product(next)) return false;
      next.negative = op == '-' ? !next.negative : next.negative;
      if (next.numerator.isZero()) next.negative = false;
      if (!add(value, next)) return false;
    }
    return true;
  }

  bool product(Fraction& value) {
    if (!factor(value)) return false;
    for (char op = peek(); op == '*' || op == '/'; op = peek()) {
      ++position_;
      if (endsAfterOperator()) return true;
      Fraction next;
      if (!factor(next)) return false;
      if (!(op == '*' ? multiply(value, next) : divideBy(value, next))) return false;
    }
    return true;
  }

  bool factor(Fraction& value) {
    if (++depth_ > kMaxDepth) return false;
    const bool done = signedFactor(value);
    --depth_;
    return done;
  }

  bool signedFactor(Fraction& value) {
    const char c = peek();
    if (c == '+' || c == '-') {
      ++position_;
      if (!factor(value)) return false;
      if (c == '-' && !value.numerator.isZero()) value.negative = !value.negative;
      return true;
    }
    if (c == '(') {
      ++position_;
      if (!sum(value) || peek() != ')') return false;
      ++position_;
      return true;
    }
    return figure(value);
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Digits with an optional point and decimal part, then an optional exponent; read straight
  // off the text, without blanks inside.
  bool figure(Fraction& value) {
    std::string digits;
    std::size_t places = 0;
    while (position_ < text_.size() && isDigit(text_[position_])) digits += text_[position_++];
    if (position_ < text_.size() && text_[position_] == '.') {
      ++position_;
      while (position_ < text_.size() && isDigit(text_[position_])) {
        digits += text_[position_++];
        ++places;
      }
    }
    if (digits.empty()) return false;
    long exponent = 0;
    if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
      ++position_;
      bool negativeExponent = false;
      if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-')) {
        negativeExponent = text_[position_++] == '-';
      }
      if (position_ >= text_.size() || !isDigit(text_[position_])) return false;
      while (position_ < text_.size() && isDigit(text_[position_])) {
        exponent = exponent * 10 + (text_[position_++] - '0');
        if (exponent > kRunningResultDigits) return false;
      }
      if (negativeExponent) exponent = -exponent;
    }
    const long scale = exponent - static_cast<long>(places);
    if (digits.size() > kRunningResultDigits) return false;
    value.negative = false;
    value.numerator = WholeNumber::fromDigits(digits);
    if (scale >= 0) {
      value.numerator = value.numerator.shifted(static_cast<std::size_t>(scale));
    } else {
      value.denominator = WholeNumber(1).shifted(static_cast<std::size_t>(-scale));
    }
    return normalise(value);
  }

  // After an operator: whether the text ends there and such an ending is left out.
  bool endsAfterOperator() {
    return trailing_ == TrailingOperator::LeftOut && peek() == '\0' && position_ == text_.size();
  }

  std::string_view text_;
  TrailingOperator trailing_;
  std::size_t position_ = 0;
  int depth_ = 0;
};

// × and ÷ (GBK A1 C1, A1 C2) as * and /, after the full-width forms are folded to ASCII.
std::string asciiOperators(std::string_view expression) {
  const std::string folded = foldFullWidth(expression);
  std::string ascii;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto lead = static_cast<unsigned char>(folded[i]);
    if (lead >= 0x81 && i + 1 < folded.size()) {
      const auto trail = static_cast<unsigned char>(folded[i + 1]);
      if (lead == 0xA1 && (trail == 0xC1 || trail == 0xC2)) {
        ascii += trail == 0xC1 ? '*' : '/';
      } else {
        ascii.append(folded, i, 2);
      }
      ++i;
    } else {
      ascii += folded[i];
    }
  }
  return ascii;
}

// Rounded half away from zero to the shown places and written without trailing zeros.
std::string written(const Fraction& value) {
  const WholeNumber scaled = value.numerator.shifted(kRunningResultPlaces);
  WholeNumber rounded;
  WholeNumber rest;
  divide(scaled + scaled + value.denominator, value.denominator + value.denominator, rounded, rest);
  std::string digits = rounded.toDigits();
  if (digits.size() <= kRunningResultPlaces) {
    digits.insert(0, kRunningResultPlaces + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - kRunningResultPlaces, 1, '.');
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return (value.negative && !rounded.isZero() ? "-" : "") + digits;
}

}  // namespace

std::optional<std::string> expressionValue(std::string_view expression, TrailingOperator trailing) {
  const std::string ascii = asciiOperators(expression);
  const std::optional<Fraction> value = Parser(ascii, trailing).whole();
  if (!value) return std::nullopt;
  return written(*value);
}

std::string runningResultText(std::string_view expression, TrailingOperator trailing) {
  const std::optional<std::string> value = expressionValue(expression, trailing);
  return value ? "= " + *value : std::string();
}

}  // namespace varnock
