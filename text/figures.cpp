#include "text/figures.h"

#include <string>

#include "text/numbers.h"
#include "text/text.h"

namespace varnock {
namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the number's own characters, already folded to ASCII, from `at` on.
class FigureScanner {
 public:
  FigureScanner(std::string_view folded, std::size_t at) : text_(folded), at_(at) {}

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  // A run of digits, appended to out; their count.
  std::size_t digits(std::string& out) {
    const std::size_t start = at_;
    while (isDigit(peek())) out += text_[at_++];
    return at_ - start;
  }
  bool atEndAfterBlanks() {
    while (isBlank(peek())) ++at_;
    return at_ == text_.size();
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

// The integer part: plain digits, or groups of three after a first group of one to three.
bool integerPart(FigureScanner& scan, std::string& number, std::size_t& count) {
  count = scan.digits(number);
  if (scan.peek() != ',') return true;
  if (count == 0 || count > 3) return false;
  while (scan.take(',')) {
    const std::size_t group = scan.digits(number);
    if (group != 3) return false;
    count += group;
  }
  return true;
}

}  // namespace

std::optional<double> readFigure(std::string_view text) {
  const Text folded = foldFullWidth(text);
  // The currency sign folds to "$" with the other full-width forms, and "$" is no currency of
  // these amounts: it is told apart in the text itself. Up to the number's digits every
  // character (a blank, a sign, the currency sign) folds to one byte, so `at` and `original`
  // walk the same characters.
  const std::string_view kYuanSign = "\xA3\xA4";
  std::size_t at = 0;
  std::size_t original = 0;
  auto advance = [&] {
    original += gbkCharLength(text, original);
    ++at;
  };
  auto skipBlanks = [&] {
    while (at < folded.size() && isBlank(folded[at])) advance();
  };
  std::string number;  // sign, digits, point and exponent, without separators
  auto takeSign = [&] {
    if (!number.empty() || at >= folded.size() || (folded[at] != '-' && folded[at] != '+')) return;
    number += folded[at];
    advance();
  };
  skipBlanks();
  takeSign();
  if (text.substr(original, 2) == kYuanSign) {
    advance();
    skipBlanks();
    takeSign();
  }

  FigureScanner scan(folded, at);
  std::size_t integerDigits = 0;
  if (!integerPart(scan, number, integerDigits)) return std::nullopt;
  std::size_t fractionDigits = 0;
  if (scan.take('.')) {
    number += '.';
    fractionDigits = scan.digits(number);
  }
  if (integerDigits + fractionDigits == 0) return std::nullopt;
  if (scan.peek() == 'e' || scan.peek() == 'E') {
    scan.take(scan.peek());
    number += 'e';
    if (scan.peek() == '+' || scan.peek() == '-') {
      number += scan.peek();
      scan.take(scan.peek());
    }
    if (scan.digits(number) == 0) return std::nullopt;
  }
  if (!scan.atEndAfterBlanks()) return std::nullopt;
  return toDouble(number);
}

}  // namespace varnock
