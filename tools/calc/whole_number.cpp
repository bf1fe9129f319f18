/*
 * Does decimal arithmetic by hand methods on digit vectors stored least significant first, so
 * index i holds the digit worth 10 to the power i. Zero is the empty vector and the top digit is
 * never 0; compare depends on this to decide by length, so operations that can leave zeros on top
 * finish with trim. Division is built from shifting, adding, comparing and subtracting, and gcd
 * from division.
 */
#include "tools/calc/whole_number.h"

#include <algorithm>

namespace varnock {

WholeNumber::WholeNumber(unsigned value) {
  // 120 is pushed as 0, 2, 1; for 0 the loop does not run, which leaves the empty vector that
  // stands for zero.
  for (; value > 0; value /= 10) digits_.push_back(static_cast<unsigned char>(value % 10));
}

WholeNumber WholeNumber::fromDigits(std::string_view digits) {
  WholeNumber number;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    number.digits_.push_back(static_cast<unsigned char>(*it - '0'));
  }
  number.trim();
  return number;
}

std::string WholeNumber::toDigits() const {
  if (digits_.empty()) return "0";
  std::string text;
  for (auto it = digits_.rbegin(); it != digits_.rend(); ++it) {
    text.push_back(static_cast<char>('0' + *it));
  }
  return text;
}

WholeNumber WholeNumber::shifted(std::size_t places) const {
  WholeNumber number = *this;
  // Zeros at the front raise the value: 12 is held as {2,1} and becomes {0,0,2,1}, 1200, for two
  // places. Zero has to stay empty, or isZero would deny it.
  if (!number.isZero()) number.digits_.insert(number.digits_.begin(), places, 0);
  return number;
}

void WholeNumber::trim() {
  while (!digits_.empty() && digits_.back() == 0) digits_.pop_back();
}

int compare(const WholeNumber& a, const WholeNumber& b) {
  if (a.digits_.size() != b.digits_.size()) return a.digits_.size() < b.digits_.size() ? -1 : 1;
  // With equal lengths the first difference from the top digit down decides.
  for (std::size_t i = a.digits_.size(); i-- > 0;) {
    if (a.digits_[i] != b.digits_[i]) return a.digits_[i] < b.digits_[i] ? -1 : 1;
  }
  return 0;
}

WholeNumber operator+(const WholeNumber& a, const WholeNumber& b) {
  WholeNumber sum;
  const std::size_t size = std::max(a.digits_.size(), b.digits_.size());
  unsigned carry = 0;
  // A carry left after the longer number adds a digit: 95+7 writes 2, then 0, then the last carry
  // 1, giving 102.
  for (std::size_t i = 0; i < size || carry; ++i) {
    unsigned digit = carry;
    if (i < a.digits_.size()) digit += a.digits_[i];
    if (i < b.digits_.size()) digit += b.digits_[i];
    sum.digits_.push_back(static_cast<unsigned char>(digit % 10));
    carry = digit / 10;
  }
  sum.trim();
  return sum;
}

WholeNumber operator-(const WholeNumber& a, const WholeNumber& b) {
  WholeNumber difference = a;
  int borrow = 0;
  for (std::size_t i = 0; i < difference.digits_.size(); ++i) {
    // In 102-7 the digits come out as 5, 9 and 0, and trim leaves 95. A borrow still open after
    // the top digit is dropped, so the result holds only for a >= b.
    int digit = difference.digits_[i] - borrow - (i < b.digits_.size() ? b.digits_[i] : 0);
    borrow = digit < 0 ? 1 : 0;
    difference.digits_[i] = static_cast<unsigned char>(digit + 10 * borrow);
  }
  difference.trim();
  return difference;
}

WholeNumber operator*(const WholeNumber& a, const WholeNumber& b) {
  if (a.isZero() || b.isZero()) return {};
  // A product has at most as many digits as both factors together, so the last carry finds a
  // place.
  std::vector<unsigned> sums(a.digits_.size() + b.digits_.size(), 0);
  for (std::size_t i = 0; i < a.digits_.size(); ++i) {
    for (std::size_t j = 0; j < b.digits_.size(); ++j) sums[i + j] += a.digits_[i] * b.digits_[j];
    // Carried after every row, so no sum outgrows its unsigned.
    unsigned carry = 0;
    for (std::size_t k = i; k < sums.size(); ++k) {
      sums[k] += carry;
      carry = sums[k] / 10;
      sums[k] %= 10;
      // Above the row's own columns the sums are single digits already, so nothing changes once
      // the carry is 0.
      if (carry == 0 && k >= i + b.digits_.size()) break;
    }
  }
  WholeNumber product;
  for (unsigned digit : sums) product.digits_.push_back(static_cast<unsigned char>(digit));
  product.trim();
  return product;
}

void divide(const WholeNumber& a, const WholeNumber& b, WholeNumber& quotient,
            WholeNumber& remainder) {
  // The results are built in locals and handed over at the end, so quotient or remainder may be
  // the same object as a or b.
  WholeNumber q;
  WholeNumber r;
  q.digits_.assign(a.digits_.size(), 0);
  for (std::size_t i = a.digits_.size(); i-- > 0;) {
    // Long division: r stays below b between rounds, so after bringing down a digit b fits at most
    // 9 times. For 157/12, r becomes 1, 15 and 37, which gives the digits 0, 1, 3 and the
    // remainder 1. A zero b would keep the inner loop running for good.
    r = r.shifted(1) + WholeNumber(a.digits_[i]);
    unsigned char digit = 0;
    while (compare(r, b) >= 0) {
      r = r - b;
      ++digit;
    }
    q.digits_[i] = digit;
  }
  q.trim();
  quotient = std::move(q);
  remainder = std::move(r);
}

WholeNumber gcd(WholeNumber a, WholeNumber b) {
  // Euclid's algorithm: (12, 18) becomes (6, 12), then (0, 6), and 6 is returned. The loop
  // condition also keeps the divisor a above zero.
  while (!a.isZero()) {
    WholeNumber quotient;
    WholeNumber remainder;
    divide(b, a, quotient, remainder);
    b = std::move(a);
    a = std::move(remainder);
  }
  return b;
}

}  // namespace varnock
