#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// A whole number of any size, zero or more, held as decimal digits: the running result adds,
// multiplies and divides figures exactly as written, which no binary fraction does.
class WholeNumber {
 public:
  WholeNumber() = default;  // zero
  explicit WholeNumber(unsigned value);
  // From ASCII digits, most significant first; leading zeros allowed, nothing else.
  [[nodiscard]] static WholeNumber fromDigits(std::string_view digits);

  [[nodiscard]] bool isZero() const { return digits_.empty(); }
  [[nodiscard]] std::size_t digitCount() const { return digits_.size(); }
  [[nodiscard]] std::string toDigits() const;  // "0" for zero
  // Times 10 to the power `places`.
  [[nodiscard]] WholeNumber shifted(std::size_t places) const;

  friend int compare(const WholeNumber& a, const WholeNumber& b);  // -1, 0, 1
  friend WholeNumber operator+(const WholeNumber& a, const WholeNumber& b);
  // a - b for a >= b.
  friend WholeNumber operator-(const WholeNumber& a, const WholeNumber& b);
  friend WholeNumber operator*(const WholeNumber& a, const WholeNumber& b);
  // Quotient and remainder of a / b for b > 0.
  friend void divide(const WholeNumber& a, const WholeNumber& b, WholeNumber& quotient,
                     WholeNumber& remainder);

 private:
  void trim();
  std::vector<unsigned char> digits_;  // least significant first, no leading zero
};

// The greatest common divisor; gcd(0, b) is b.
[[nodiscard]] WholeNumber gcd(WholeNumber a, WholeNumber b);

}  // namespace varnock
