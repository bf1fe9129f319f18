/*
 * Converts text between GBK, the encoding the other functions here meet in, and UTF-8, UTF-16 or a
 * charset given by name. Most conversions go through UTF-16: a decoder turns the input bytes into
 * UTF-16 units and utf16ToGbk encodes those. Bad input does not stop a conversion; it leaves a
 * replacement character or '?' in its place. The double-byte tables come from codepage_backend,
 * whose strict calls are tried on the whole text first and then piece by piece. Only an unknown
 * charset name is reported as a failure.
 */
#include "text/codepage.h"

#include <cstdint>

#include "text/codepage_backend.h"
#include "text/text.h"

namespace varnock {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';
// GBK has no ¥ of its own: Windows writes it as ￥ in code page 936, and so does the program,
// so that an amount typed or copied as ¥1,234 keeps its currency sign.
constexpr char16_t kYenSign = u'\u00A5';
constexpr std::string_view kFullWidthYenSign = "\xA3\xA4";

// The cast matters where char is signed: there a byte such as 0x81 would be negative and fail the
// range checks.
unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Values above U+FFFF become a surrogate pair. For U+1F600 the rest is 0xF600, whose top bits 0x3D
// give 0xD83D and whose low ten bits 0x200 give 0xDE00.
void appendCodePoint(std::u16string& out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// UTF-8 with every malformed or overlong sequence, surrogate and value beyond U+10FFFF read
// as one U+FFFD per offending byte.
std::u16string decodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = byteAt(bytes, i);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 only values beyond
    // U+10FFFF. Like stray continuation bytes, they leave need at 0 and so count as invalid.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
      minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      minimum = 0x10000;
    }
    // The continuation bytes i+1 .. i+need must all be there.
    bool valid = need > 0 && i + need < bytes.size();
    if (valid) {
      for (std::size_t k = 1; k <= need; ++k) {
        const unsigned char c = byteAt(bytes, i + k);
        if ((c & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
    }
    // The minimum catches overlong forms: E0 80 80 has the right shape but decodes to 0, below
    // 0x800, and ends as three U+FFFD.
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
      out += kReplacement;
      // Moves on by one byte only, so a good character after a broken lead survives: C3 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    appendCodePoint(out, cp);
    i += need + 1;
  }
  return out;
}

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned hi = bigEndian ? byteAt(bytes, i) : byteAt(bytes, i + 1);
    const unsigned lo = bigEndian ? byteAt(bytes, i + 1) : byteAt(bytes, i);
    out += static_cast<char16_t>((hi << 8) | lo);
  }
  // An odd last byte is half a unit, which the loop skips; it is marked here instead of vanishing.
  if (bytes.size() % 2 != 0) out += kReplacement;
  return out;
}

std::u16string decodeLatin1(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Without the inner cast, a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// Windows-1252: Latin-1 except 0x80..0x9F; the five unassigned bytes map to the C1 controls
// of the same value, as browsers do.
std::u16string decodeWindows1252(std::string_view bytes) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Only 0x80 to 0x9F go through the table, so the index stays within 0 to 31; byte 0x80 takes
    // entry 0, U+20AC.
    out += (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

// A double-byte code page through the platform's table. When the whole text is not valid, it is
// converted piece by piece: a two-byte character where one is valid, else the single byte, else
// U+FFFD for that byte.
std::u16string decodeMultiByte(unsigned codePage, std::string_view bytes) {
  std::u16string out;
  if (bytes.empty() || codepage_backend::decodeStrict(codePage, bytes, out)) return out;
  out.clear();
  std::u16string piece;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t used = 0;
    // A pair is tried only from a byte of 0x80 up and only when two bytes remain, so a lead byte
    // at the very end falls through to the single-byte attempt.
    if (byteAt(bytes, i) >= 0x80 && i + 2 <= bytes.size() &&
        codepage_backend::decodeStrict(codePage, bytes.substr(i, 2), piece)) {
      used = 2;
    }
    if (used == 0 && codepage_backend::decodeStrict(codePage, bytes.substr(i, 1), piece)) used = 1;
    if (used == 0) {
      out += kReplacement;
      ++i;
    } else {
      out += piece;
      i += used;
    }
  }
  return out;
}

// GB18030 is GBK plus four-byte sequences (second and fourth byte 0x30..0x39). Those encode
// exactly the characters GBK lacks, so each becomes '?' and everything else is kept as it is.
// No platform table is needed (wine has none for code page 54936).
std::string gb18030ToGbk(std::string_view bytes) {
  // These two checks do no bounds test themselves; the caller first makes sure that four bytes
  // remain.
  auto isDigitByte = [&](std::size_t k) {
    return byteAt(bytes, k) >= 0x30 && byteAt(bytes, k) <= 0x39;
  };
  auto isHighByte = [&](std::size_t k) {
    return byteAt(bytes, k) >= 0x81 && byteAt(bytes, k) <= 0xFE;
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (i + 4 <= bytes.size() && isHighByte(i) && isDigitByte(i + 1) && isHighByte(i + 2) &&
        isDigitByte(i + 3)) {
      out += '?';
      i += 4;
      continue;
    }
    // Stepping by whole characters keeps a trail byte from being taken for the start of a
    // four-byte sequence.
    const std::size_t step = gbkCharLength(bytes, i);
    out.append(bytes, i, step);
    i += step;
  }
  return out;
}

// Changes A to Z only, whatever the locale, so charset names compare the same on every system.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

enum class Charset {
  Gbk,
  Utf8,
  Utf16Le,
  Utf16Be,
  // UTF-16 with the byte order left open: a byte order mark decides, and little-endian is assumed
  // without one.
  Utf16,
  Latin1,
  Windows1252,
  Gb18030,
  Big5,
  Unknown
};

// The name must match an entry exactly apart from case. Nothing is trimmed, so "GBK" is found but
// " gbk" is Unknown.
Charset charsetByName(std::string_view name) {
  const std::string n = asciiLower(name);
  struct Entry {
    const char* name;
    Charset charset;
  };
  // Several names map to a wider charset that contains the named one: gb2312 is read as GBK and
  // ascii as Windows-1252, so bytes outside the narrower set still get a meaning.
  static constexpr Entry kNames[] = {
      {"gbk", Charset::Gbk},
      {"gb2312", Charset::Gbk},
      {"cp936", Charset::Gbk},
      {"x-gbk", Charset::Gbk},
      {"ms936", Charset::Gbk},
      {"windows-936", Charset::Gbk},
      {"euc-cn", Charset::Gbk},
      {"csgb2312", Charset::Gbk},
      {"utf-8", Charset::Utf8},
      {"utf8", Charset::Utf8},
      {"unicode-1-1-utf-8", Charset::Utf8},
      {"utf-16le", Charset::Utf16Le},
      {"unicode", Charset::Utf16Le},
      {"utf-16be", Charset::Utf16Be},
      {"unicodefffe", Charset::Utf16Be},
      {"utf-16", Charset::Utf16},
      {"iso-8859-1", Charset::Latin1},
      {"iso8859-1", Charset::Latin1},
      {"latin1", Charset::Latin1},
      {"l1", Charset::Latin1},
      {"windows-1252", Charset::Windows1252},
      {"cp1252", Charset::Windows1252},
      {"us-ascii", Charset::Windows1252},
      {"ascii", Charset::Windows1252},
      {"gb18030", Charset::Gb18030},
      {"big5", Charset::Big5},
      {"big5-hkscs", Charset::Big5},
      {"cp950", Charset::Big5},
      {"x-x-big5", Charset::Big5},
  };
  for (const Entry& e : kNames) {
    if (n == e.name) return e.charset;
  }
  return Charset::Unknown;
}

// substr stops at the end of the text, so input shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) {
  return decodeMultiByte(codepage_backend::kGbk, gbk);
}

std::string utf16ToGbk(std::u16string_view utf16) {
  std::string out;
  // Text that fits GBK entirely is done in one call; the loop below runs only when some character
  // does not fit.
  if (utf16.empty() || codepage_backend::encodeGbkStrict(utf16, out)) return out;
  out.clear();
  std::string piece;
  std::size_t i = 0;
  while (i < utf16.size()) {
    std::size_t len = 1;
    const char16_t c = utf16[i];
    // A surrogate pair is taken as one character, so one that cannot be encoded leaves a single
    // '?' and not two.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      len = 2;
    }
    if (codepage_backend::encodeGbkStrict(utf16.substr(i, len), piece)) {
      // Reached only after the strict encoder has refused the character. In ¥1 the sign becomes A3
      // A4 and the digit is encoded as usual.
      out += piece;
    } else if (c == kYenSign) {
      out += kFullWidthYenSign;
    } else {
      out += '?';
    }
    i += len;
  }
  return out;
}

std::string utf8ToGbk(std::string_view utf8) { return utf16ToGbk(decodeUtf8(utf8)); }

std::string gbkToUtf8(std::string_view gbk) {
  const std::u16string utf16 = gbkToUtf16(gbk);
  std::string out;
  // Three bytes per unit is the upper limit: a single unit needs at most three, and a surrogate
  // pair needs four for its two units.
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // The increment consumes the low half as well, so the loop does not meet it again as a lone
      // surrogate. D83D DE00 gives back 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so U+FFFD is written instead.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Returns false for an unknown charset and leaves out as it was; in every other case out is
// replaced and the result is true, even if some characters were lost.
bool convertToGbk(std::string_view charset, std::string_view bytes, std::string& out) {
  switch (charsetByName(charset)) {
    case Charset::Gbk:
      // Copied as it is, with no check that the bytes form valid GBK.
      out.assign(bytes);
      return true;
    case Charset::Utf8:
      // The mark is dropped before decoding, or it would become a character at the start of the
      // text.
      if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
      out = utf16ToGbk(decodeUtf8(bytes));
      return true;
    case Charset::Utf16Le:
    case Charset::Utf16Be:
    case Charset::Utf16: {
      bool bigEndian = charsetByName(charset) == Charset::Utf16Be;
      // FF FE is dropped for little-endian and for open byte order. Under a big-endian name it is
      // not a matching mark and stays as data.
      if (startsWith(bytes, "\xFF\xFE") && !bigEndian) {
        bytes.remove_prefix(2);
      } else if (startsWith(bytes, "\xFE\xFF") &&
                 (bigEndian || charsetByName(charset) == Charset::Utf16)) {
        bytes.remove_prefix(2);
        // For plain "utf-16" the FE FF mark switches the order: FE FF 00 41 is then read as 'A'.
        bigEndian = true;
      }
      out = utf16ToGbk(decodeUtf16(bytes, bigEndian));
      return true;
    }
    case Charset::Latin1:
      out = utf16ToGbk(decodeLatin1(bytes));
      return true;
    case Charset::Windows1252:
      out = utf16ToGbk(decodeWindows1252(bytes));
      return true;
    case Charset::Gb18030:
      // Goes straight from bytes to bytes, as the two encodings share their one-byte and two-byte
      // forms here.
      out = gb18030ToGbk(bytes);
      return true;
    case Charset::Big5:
      // Big5 shares the piecewise decoder with GBK, so one bad byte costs a replacement character
      // and not the whole text.
      out = utf16ToGbk(decodeMultiByte(codepage_backend::kBig5, bytes));
      return true;
    case Charset::Unknown:
      break;
  }
  return false;
}

}  // namespace varnock
