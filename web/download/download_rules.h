// The decisions of the resumable downloader that need no network: what is requested for a URL,
// the name a downloaded file gets, what a response means for the file already on disk, and the
// progress and clock arithmetic. The WinInet part lives in platform/inet.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/date_time.h"
#include "text/text.h"

namespace varnock::download {

inline constexpr std::size_t kBlockSize = 10240;

// "http://" or "https://" at the start, matched with case.
[[nodiscard]] bool hasHttpScheme(std::string_view url);

// The text after the last "/" of the URL (the whole URL when it has none).
[[nodiscard]] Text lastPathPiece(std::string_view url);

// From the last "." to the end, the dot included; the whole URL when it has no ".".
[[nodiscard]] Text extensionOf(std::string_view url);

// The host part kept as it is (up to and including the first "/" after "://"), everything
// after it percent-encoded.
[[nodiscard]] Text requestUrlFor(std::string_view url);

// Every byte of the text's UTF-8 form as "%" and two upper-case hexadecimal digits.
[[nodiscard]] Text encodeUrlPath(std::string_view gbkText);

// A name that is safe as one file name inside a folder: the query and fragment dropped, the
// characters Windows forbids in names (\ / : * ? " < > | and control characters) replaced with
// "_". Empty when nothing usable is left: an empty name, or one made of dots and spaces only
// (Windows reads those as "." or "..").
[[nodiscard]] Text safeFileName(std::string_view name);

// The file name a link is saved under: safeFileName of the text after its last "/".
[[nodiscard]] Text fileNameForLink(std::string_view link);

// downloaded × 100 / total truncated toward zero; 0 when total is 0.
[[nodiscard]] std::int64_t percentOf(std::int64_t downloaded, std::int64_t total);

// A decimal length header value as a 64-bit number; nothing when it is not one.
[[nodiscard]] std::optional<std::int64_t> parseLength(std::string_view text);

// The request's header lines; the last ones ask for the bytes from `offset` on, and, for a
// resume with the validator of the first answer, only while the file is still the one that
// answer sent (If-Range).
[[nodiscard]] Text requestHeaders(std::int64_t offset, std::string_view validator = {});

// What the first answer said about the file, kept beside the partial file so that a resume
// never joins the head of one file to the tail of another.
struct ResumeMark {
  Text validator;                     // a strong ETag, else Last-Modified, else empty
  std::optional<std::int64_t> total;  // the announced length of the whole file
};
// The file that holds the mark of a partial file: ".meta" put before its last extension
// ("X.pdf.part" -> "X.pdf.meta.part"), so that a list leaving out the partial files by their
// ending leaves out their marks too.
[[nodiscard]] Text resumeMarkPath(std::string_view partialFile);
// A strong ETag (If-Range takes no weak one), else Last-Modified, else empty. Only printable
// ASCII goes back to the server; a value with anything else is no validator.
[[nodiscard]] Text resumeValidator(std::string_view etag, std::string_view lastModified);
[[nodiscard]] Text resumeMarkText(const ResumeMark& mark);  // two lines: validator, length
// The mark resumeMarkText wrote; an empty mark for any text that is not one.
[[nodiscard]] ResumeMark readResumeMark(std::string_view text);

// What a response means for a file that already holds `offset` bytes.
enum class ResponseAction {
  Append,           // 206 starting at the offset, or 200 for an empty file
  Restart,          // 200 although bytes were asked from a later offset: write anew from 0
  AlreadyComplete,  // 416 with Content-Range "*/N" and N equal to the offset
  Refuse,           // any other answer: nothing of its body may reach the file
  FileChanged,      // 206 or 416 for a whole file of another length than `expectedTotal`: ask
                    // anew from 0
};
[[nodiscard]] ResponseAction decideResponse(int status, std::string_view contentRange,
                                            std::int64_t offset,
                                            std::optional<std::int64_t> expectedTotal = {});

// Seconds from 1970-01-01 08:00:00 to the given local date and time (Unix time on a clock
// that runs in UTC+8), and back.
[[nodiscard]] std::int64_t unixSecondsUtc8(const LocalDateTime& local);
[[nodiscard]] LocalDateTime localTimeFromUnixSecondsUtc8(std::int64_t seconds);

}  // namespace varnock::download
