// GBK text primitives: byte strings, 1-based positions, -1 when a search finds nothing.
// A character is one byte below 0x80, or a lead byte of 0x80 or more followed by one trail
// byte; searches walk whole characters from the start so that a match never begins on a
// trail byte. Case folding, when asked for, touches ASCII letters only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

using Text = std::string;  // GBK bytes, no zero byte inside

// Counted bytes that are not text: file and page bodies, module images, skin files. Zero bytes
// are allowed and no character rules apply. Text and Bytes never mix unnoticed: the crossings
// are named, textFromBytes (up to the first zero byte) and bytesOf (the text's bytes as they are).
class Bytes : private std::string {
 public:
  Bytes() = default;
  Bytes(const char* data, std::size_t size) : std::string(data, size) {}
  Bytes(std::size_t count, char byte) : std::string(count, byte) {}
  // A literal is neither: it may stand for bytes as it stands for text.
  Bytes(const char* literal) : std::string(literal) {}
  explicit Bytes(std::string bytes) : std::string(std::move(bytes)) {}

  using std::string::append;
  using std::string::begin;
  using std::string::clear;
  using std::string::data;
  using std::string::empty;
  using std::string::end;
  using std::string::find;
  using std::string::find_first_not_of;
  using std::string::max_size;
  using std::string::npos;
  using std::string::reserve;
  using std::string::resize;
  using std::string::rfind;
  using std::string::size;
  using std::string::operator[];

  void swap(Bytes& other) noexcept { std::string::swap(other); }
  [[nodiscard]] Bytes substr(std::size_t at, std::size_t count = npos) const {
    return Bytes(std::string::substr(at, count));
  }

  [[nodiscard]] std::string_view view() const { return *this; }
  // A copy of the bytes as a plain string, for interfaces that take one (streams, sockets).
  [[nodiscard]] std::string str() const { return *this; }
  friend bool operator==(const Bytes& a, const Bytes& b) { return a.view() == b.view(); }
  friend bool operator==(const Bytes& a, const char* literal) { return a.view() == literal; }
};

// How a failed test shows bytes: GoogleTest finds it beside the type. It lives with the tests
// (tests/support) so that the program links no stream code.
void PrintTo(const Bytes& bytes, std::ostream* out);

[[nodiscard]] Bytes bytesOf(std::string_view text);

// Bytes of the character that starts at 0-based index0: 2 for a lead byte (0x80 or more)
// that has a byte after it, else 1. 0 when index0 is at or past the end.
[[nodiscard]] std::size_t gbkCharLength(std::string_view text, std::size_t index0);

// The text made from bytes: everything up to the first zero byte.
[[nodiscard]] Text textFromBytes(std::string_view bytes);
[[nodiscard]] Text textFromBytes(const Bytes& bytes);

[[nodiscard]] int length(std::string_view text);
[[nodiscard]] Text left(std::string_view text, int n);
[[nodiscard]] Text right(std::string_view text, int n);
[[nodiscard]] Text mid(std::string_view text, int start, int n);

// First occurrence at or after start (below 1 counts as 1). An empty needle gives 1 when the
// searched part is not empty, else -1.
[[nodiscard]] int find(std::string_view text, std::string_view needle, int start = 1,
                       bool ignoreCase = false);
// Last occurrence in the whole text, or -1.
[[nodiscard]] int findLast(std::string_view text, std::string_view needle, bool ignoreCase = false);

// Replaces at most count occurrences (count below 0: all) found from start onwards.
// An empty text or empty needle gives the text unchanged.
[[nodiscard]] Text replace(std::string_view text, std::string_view needle,
                           std::string_view replacement = {}, int start = 1, int count = -1,
                           bool caseSensitive = true);

// Pieces between delimiters; adjacent delimiters give an empty piece, a trailing empty piece is
// dropped, an empty text gives no pieces. With maxParts above 0 at most that many pieces are
// returned (the rest of the text is not split further and is dropped). An empty delimiter
// gives the whole text as the only piece.
[[nodiscard]] std::vector<Text> split(std::string_view text, std::string_view delimiter = ",",
                                      int maxParts = -1);

// Without leading and trailing ASCII spaces and ideographic spaces (A1 A1).
[[nodiscard]] Text trim(std::string_view text);

[[nodiscard]] Text concat(std::initializer_list<std::string_view> texts);
[[nodiscard]] Text concat(const std::vector<Text>& texts);
[[nodiscard]] bool equals(std::string_view a, std::string_view b);

}  // namespace varnock
