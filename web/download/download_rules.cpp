/*
 * Holds the rules of a resumable download as functions of their arguments alone, without network
 * or file access. For a resume, readResumeMark recovers the validator and length of the earlier
 * answer, requestHeaders puts the validator and the offset into the request, and decideResponse
 * weighs the answer against the same offset and length. resumeValidator and resumeMarkText make
 * the mark that a later resume reads. The offset given to requestHeaders and decideResponse must
 * be the same number, the size of the partial file, or the pieces would not join.
 */
#include "web/download/download_rules.h"

#include <cctype>

#include "text/codepage.h"

namespace varnock::download {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Content-Range of a response: "bytes first-last/complete" or "bytes */complete"; a complete
// length of "*" (unknown) gives none.
struct ContentRange {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> complete;
};

std::optional<ContentRange> parseContentRange(std::string_view text) {
  text = trimSpaces(text);
  if (!startsWith(text, "bytes")) return std::nullopt;
  text = trimSpaces(text.substr(5));
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange range;
  const std::string_view span = trimSpaces(text.substr(0, slash));
  const std::string_view complete = trimSpaces(text.substr(slash + 1));
  if (complete != "*") {
    range.complete = parseLength(complete);
    if (!range.complete) return std::nullopt;
  }
  if (span != "*") {
    const std::size_t dash = span.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    range.first = parseLength(span.substr(0, dash));
    // The last position is checked for being a number but not kept, as no decision uses it.
    if (!range.first || !parseLength(span.substr(dash + 1))) return std::nullopt;
  }
  return range;
}

// A value that can go back to the server in a header line: printable ASCII, nothing else.
bool isPrintable(std::string_view value) {
  if (value.empty()) return false;
  for (const unsigned char c : value) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// An entity tag that If-Range may carry: quoted and not weak ("W/" in front).
bool isStrongTag(std::string_view value) {
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  return value.size() >= 2 && value.front() == '"' && value.back() == '"' && isPrintable(value);
}

// An HTTP-date in any of its three forms begins with the name of a day ("Sun", "Sunday").
bool isHttpDate(std::string_view value) {
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  return isPrintable(value) && value.size() >= 3 && letter(value[0]) && letter(value[1]) &&
         letter(value[2]);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day comes last, where it shifts no other month.
  year -= month <= 2;
  // Division truncates toward zero, so a negative year is moved down first to get the floor;
  // yearOfEra then stays within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
  // 61 for May. Adding -3 to the unsigned month wraps around and still comes out right.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
  // 0000-03-01, so that date gives 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The inverse of daysFromCivil. Day 0 becomes 719468, which is era 4, day 135080 of it, year 369
// and day 306 of that year; month index 10 is January, so the year goes up by one to 1970. The
// time fields are left for the caller to fill.
LocalDateTime civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  LocalDateTime t;
  t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February were counted to the year before, so they get their year back here;
  // t.month must be set by now.
  t.year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (t.month <= 2));
  return t;
}

constexpr std::int64_t kUtc8Offset = 8 * 3600;

}  // namespace

bool hasHttpScheme(std::string_view url) {
  return startsWith(url, "http://") || startsWith(url, "https://");
}

Text lastPathPiece(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  return Text(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

Text extensionOf(std::string_view url) {
  const std::size_t dot = url.rfind('.');
  return Text(dot == std::string_view::npos ? url : url.substr(dot));
}

Text requestUrlFor(std::string_view url) {
  const std::size_t scheme = url.find("://");
  // The search starts behind "://" so that the scheme's own slashes do not end the host. A URL
  // with no "/" after its host has nothing to encode and is returned unchanged.
  const std::size_t hostEnd = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (hostEnd == std::string_view::npos) return Text(url);
  return Text(url.substr(0, hostEnd + 1)) + encodeUrlPath(url.substr(hostEnd + 1));
}

Text encodeUrlPath(std::string_view gbkText) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = gbkToUtf8(gbkText);
  Text encoded;
  encoded.reserve(utf8.size() * 3);
  for (const unsigned char byte : utf8) {
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

Text safeFileName(std::string_view name) {
  // Neither "?" nor "#" can be the trail byte of a double-byte character, so this byte search
  // cannot cut one in half.
  name = name.substr(0, name.find_first_of("?#"));
  Text safe;
  safe.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // At the last byte next is 0, which is no trail byte, so a lone lead byte is handled as a
    // single character and nothing is read past the end.
    const unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if (c >= 0x81 && c <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
      // A double-byte character: its trail byte may look like "\" or "|" and is no separator.
      // 0x80 and 0xFF stand alone in code page 936, so a byte after them is a character of its
      // own and is checked as one.
      safe += name.substr(i, 2);
      ++i;
      continue;
    }
    const bool forbidden =
        c < 0x20 || c == 0x7F || Text("\\/:*?\"<>|").find(static_cast<char>(c)) != Text::npos;
    safe += forbidden ? '_' : static_cast<char>(c);
  }
  // This also catches an empty name, for which the search finds nothing either.
  if (safe.find_first_not_of(". ") == Text::npos) return {};
  return safe;
}

Text fileNameForLink(std::string_view link) { return safeFileName(lastPathPiece(link)); }

std::int64_t percentOf(std::int64_t downloaded, std::int64_t total) {
  if (total == 0) return 0;
  // Working in double keeps the multiplication by 100 from overflowing for very large files.
  return static_cast<std::int64_t>(static_cast<double>(downloaded) * 100.0 /
                                   static_cast<double>(total));
}

std::optional<std::int64_t> parseLength(std::string_view text) {
  text = trimSpaces(text);
  // Eighteen digits always fit into 64 signed bits, while nineteen may not, so the loop needs no
  // overflow check. Signs fail the digit test, so a result is never negative.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

Text requestHeaders(std::int64_t offset, std::string_view validator) {
  Text headers =
      "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: no-gzip, deflate\r\n"
      "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR "
      "1.1.4322)\r\n";
  // A request from 0 takes whatever the file is now, so it needs no condition. The validator is
  // written into a header line as given and must therefore be free of line breaks, which
  // resumeValidator and readResumeMark see to.
  if (offset > 0 && !validator.empty()) headers += "If-Range: " + Text(validator) + "\r\n";
  // The range is sent for offset 0 as well, so a fresh download may be answered with 206 as well
  // as 200. The last line carries no line break.
  return headers + "Range:bytes=" + std::to_string(offset) + "-";
}

Text resumeMarkPath(std::string_view partialFile) {
  const std::size_t dot = partialFile.find_last_of('.');
  const std::size_t separator = partialFile.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "D:\a.b\file" becomes "D:\a.b\file.meta",
  // leaving the folder name alone.
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
    return Text(partialFile) + ".meta";
  }
  return Text(partialFile.substr(0, dot)) + ".meta" + Text(partialFile.substr(dot));
}

Text resumeValidator(std::string_view etag, std::string_view lastModified) {
  etag = trimSpaces(etag);
  lastModified = trimSpaces(lastModified);
  if (isStrongTag(etag)) return Text(etag);
  if (isHttpDate(lastModified)) return Text(lastModified);
  return {};
}

Text resumeMarkText(const ResumeMark& mark) {
  // An unknown length is written as an empty second line, which readResumeMark reads back as no
  // total.
  return mark.validator + "\n" + (mark.total ? std::to_string(*mark.total) : Text()) + "\n";
}

ResumeMark readResumeMark(std::string_view text) {
  // Exactly the two lines resumeMarkText writes. Anything else (a mark cut short, bytes that
  // are no mark) says nothing about the partial file: its validator could not be trusted to go
  // back to the server.
  const std::size_t end = text.find('\n');
  // The first test also rules out an empty text, on which back() must not be called.
  if (end == std::string_view::npos || text.back() != '\n') return {};
  const std::string_view validator = text.substr(0, end);
  const std::string_view total = text.substr(end + 1, text.size() - end - 2);
  if (total.find('\n') != std::string_view::npos) return {};
  // The same tests as in resumeValidator, repeated because the text comes from a file and the
  // validator ends up in a request header.
  if (!validator.empty() && !isStrongTag(validator) && !isHttpDate(validator)) return {};
  ResumeMark mark{Text(validator), parseLength(total)};
  // An empty length line means unknown, but one that is no number discards the validator too.
  if (!total.empty() && !mark.total) return {};
  return mark;
}

ResponseAction decideResponse(int status, std::string_view contentRange, std::int64_t offset,
                              std::optional<std::int64_t> expectedTotal) {
  const std::optional<ContentRange> range = parseContentRange(contentRange);
  // Without a validator, the whole length is all that tells one file from another.
  const auto changed = [&] { return expectedTotal && range->complete != expectedTotal; };
  switch (status) {
    case 200:
      // A 200 carries the whole file, so appending it to existing bytes would duplicate the head.
      return offset == 0 ? ResponseAction::Append : ResponseAction::Restart;
    case 206:
      // A missing first position differs from every offset and is refused too. With offset 500,
      // "bytes 400-999/1000" is refused because its body would repeat 100 bytes.
      if (!range || range->first != offset) return ResponseAction::Refuse;
      return changed() ? ResponseAction::FileChanged : ResponseAction::Append;
    case 416:
      if (!range || range->first) return ResponseAction::Refuse;
      if (changed()) return ResponseAction::FileChanged;
      return range->complete == offset ? ResponseAction::AlreadyComplete : ResponseAction::Refuse;
    default:
      return ResponseAction::Refuse;
  }
}

// 1970-01-01 08:00:00 gives 0 days and 28800 seconds, less the offset of 28800: 0.
std::int64_t unixSecondsUtc8(const LocalDateTime& local) {
  const std::int64_t days = daysFromCivil(local.year, static_cast<unsigned>(local.month),
                                          static_cast<unsigned>(local.day));
  return days * 86400 + local.hour * 3600 + local.minute * 60 + local.second - kUtc8Offset;
}

LocalDateTime localTimeFromUnixSecondsUtc8(std::int64_t seconds) {
  seconds += kUtc8Offset;
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // For times before the local epoch, % leaves a negative rest. A shifted value of -1 becomes day
  // -1 with rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  LocalDateTime t = civilFromDays(days);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

}  // namespace varnock::download
