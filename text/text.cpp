/*
 * Searches, cuts and joins GBK strings, with lengths and one-based positions counted in bytes.
 * Searching, replacing and splitting walk the text from its first byte in steps of gbkCharLength
 * and test each character boundary with matchesAt, so a match cannot begin on a trail byte.
 * Cutting by count (left, right, mid) goes by bytes alone and can divide a double-byte character.
 * The functions share no state, and results are new strings.
 */
#include "text/text.h"

#include <algorithm>

namespace varnock {
namespace {

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

unsigned char foldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Does needle match text at byte index pos (a character boundary)? Only single-byte
// characters are folded; the two bytes of a double-byte character compare exactly, so a
// trail byte that looks like a letter is never folded.
bool matchesAt(std::string_view text, std::size_t pos, std::string_view needle, bool ignoreCase) {
  // Callers pass pos below text.size(), so the subtraction cannot wrap.
  if (needle.size() > text.size() - pos) return false;
  if (!ignoreCase) return text.compare(pos, needle.size(), needle) == 0;
  std::size_t i = 0;
  while (i < needle.size()) {
    const std::size_t step = gbkCharLength(needle, i);
    if (step == 1) {
      if (foldAscii(byteAt(text, pos + i)) != foldAscii(byteAt(needle, i))) return false;
    } else if (text.compare(pos + i, step, needle.substr(i, step)) != 0) {
      return false;
    }
    i += step;
  }
  return true;
}

// Clamp an int count to the size of what it counts.
std::size_t clampCount(int n, std::size_t size) {
  // Tested before the cast, which would turn a negative count into a huge one.
  if (n <= 0) return 0;
  return std::min(static_cast<std::size_t>(n), size);
}

}  // namespace

// A byte of 0x80 or above takes the next byte with it, whatever that is. As the last byte it
// counts as 1, so a step never passes the end of the text. The result is 0 only at or beyond the
// end, so loops that advance by it must check the position first.
std::size_t gbkCharLength(std::string_view text, std::size_t index0) {
  if (index0 >= text.size()) return 0;
  if (byteAt(text, index0) < 0x80 || index0 + 1 == text.size()) return 1;
  return 2;
}

Text textFromBytes(std::string_view bytes) {
  // Text stops at the first zero byte; without one, find returns npos and min turns that into the
  // full size.
  return Text(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

Text textFromBytes(const Bytes& bytes) { return textFromBytes(bytes.view()); }

Bytes bytesOf(std::string_view text) { return Bytes(text.data(), text.size()); }

int length(std::string_view text) { return static_cast<int>(text.size()); }

Text left(std::string_view text, int n) { return Text(text.substr(0, clampCount(n, text.size()))); }

Text right(std::string_view text, int n) {
  const std::size_t count = clampCount(n, text.size());
  return Text(text.substr(text.size() - count));
}

// Bytes from a one-based start: mid("abcdef", 3, 2) is "cd". substr shortens a count that runs
// past the end.
Text mid(std::string_view text, int start, int n) {
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) return {};
  return Text(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n)));
}

int find(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return -1;
  if (needle.empty()) return 1;
  // The walk starts at 0 even for a later start, since boundaries are known only from the
  // beginning. In D6 D0 41 with start 2, byte index 1 is a trail byte, so the first position
  // tested is index 2.
  for (std::size_t pos = 0; pos < text.size(); pos += gbkCharLength(text, pos)) {
    if (pos >= from && matchesAt(text, pos, needle, ignoreCase)) return static_cast<int>(pos) + 1;
  }
  return -1;
}

// Matches may overlap: "aa" in "aaa" is found at 2.
int findLast(std::string_view text, std::string_view needle, bool ignoreCase) {
  if (needle.empty()) return text.empty() ? -1 : 1;
  int last = -1;
  for (std::size_t pos = 0; pos < text.size(); pos += gbkCharLength(text, pos)) {
    if (matchesAt(text, pos, needle, ignoreCase)) last = static_cast<int>(pos) + 1;
  }
  return last;
}

// A negative count replaces without limit, and 0 copies the text. The scan resumes after the
// needle and does not look into the replacement: "aaaa" with "aa" replaced by "a" gives "aa".
Text replace(std::string_view text, std::string_view needle, std::string_view replacement,
             int start, int count, bool caseSensitive) {
  if (text.empty() || needle.empty()) return Text(text);
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  const bool unlimited = count < 0;
  Text result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if ((unlimited || count > 0) && pos >= from && matchesAt(text, pos, needle, !caseSensitive)) {
      result += replacement;
      pos += needle.size();
      if (!unlimited) --count;
      continue;
    }
    const std::size_t step = gbkCharLength(text, pos);
    result += text.substr(pos, step);
    pos += step;
  }
  return result;
}

std::vector<Text> split(std::string_view text, std::string_view delimiter, int maxParts) {
  std::vector<Text> pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    if (maxParts != 0) pieces.emplace_back(text);
    return pieces;
  }
  // Without a positive maxParts the limit is one more than the text can yield. With maxParts 2,
  // "a,b,c" gives "a" and "b", and the rest is dropped; without a limit, "a,,b," gives "a", "" and
  // "b".
  const std::size_t limit = maxParts > 0 ? static_cast<std::size_t>(maxParts) : text.size() + 1;
  std::size_t pieceStart = 0;
  std::size_t pos = 0;
  while (pos < text.size() && pieces.size() < limit) {
    if (matchesAt(text, pos, delimiter, false)) {
      pieces.emplace_back(text.substr(pieceStart, pos - pieceStart));
      pos += delimiter.size();
      pieceStart = pos;
    } else {
      pos += gbkCharLength(text, pos);
    }
  }
  // The text after the last delimiter is a piece unless it is empty.
  if (pieces.size() < limit && pieceStart < text.size())
    pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

Text trim(std::string_view text) {
  auto spaceLength = [&](std::size_t pos) -> std::size_t {
    if (text[pos] == ' ') return 1;
    if (gbkCharLength(text, pos) == 2 && byteAt(text, pos) == 0xA1 && byteAt(text, pos + 1) == 0xA1)
      return 2;
    return 0;
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t space = spaceLength(begin);
    if (space == 0) break;
    begin += space;
  }
  // Walk forward so that the end found is a character boundary.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    const std::size_t step = gbkCharLength(text, pos);
    // Blanks inside the text are passed over, and end moves again at the next other character: "a
    // b " sets it to 1, then 3. In a text of blanks it stays at begin, which gives an empty
    // result.
    if (spaceLength(pos) == 0) end = pos + step;
    pos += step;
  }
  return Text(text.substr(begin, end - begin));
}

Text concat(std::initializer_list<std::string_view> texts) {
  Text result;
  for (std::string_view t : texts) result += t;
  return result;
}

Text concat(const std::vector<Text>& texts) {
  Text result;
  for (const Text& t : texts) result += t;
  return result;
}

bool equals(std::string_view a, std::string_view b) { return a == b; }

}  // namespace varnock
