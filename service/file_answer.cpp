#include "service/file_answer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "service/byte_ranges.h"

namespace varnock::service {

namespace {

// An open file, closed on every way out.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The size of a regular file; false for anything else.
  bool size(std::uint64_t& bytes) const {
    struct stat about {};
    if (fd_ < 0 || ::fstat(fd_, &about) != 0 || !S_ISREG(about.st_mode)) {
      return false;
    }
    bytes = static_cast<std::uint64_t>(about.st_size);
    return true;
  }

  // Appends the range's bytes to out; false when they cannot all be read (the file shrank).
  bool append(const ByteRange& range, std::string& out) const {
    const std::size_t start = out.size();
    out.resize(start + range.length());
    std::uint64_t done = 0;
    while (done < range.length()) {
      const ssize_t n = ::pread(fd_, out.data() + start + done, range.length() - done,
                                static_cast<off_t>(range.first + done));
      if (n <= 0) {
        return false;
      }
      done += static_cast<std::uint64_t>(n);
    }
    return true;
  }

 private:
  const int fd_;
};

// A boundary no part's bytes are likely to hold: 16 random hex digits.
std::string freshBoundary() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string boundary = "varnock-";
  for (int i = 0; i < 16; ++i, bits >>= 4) {
    boundary += kHex[bits & 15];
  }
  return boundary;
}

void notFound(HttpAnswer& answer) {
  answer.clear();
  answer.status = 404;
  answer.body = "not found";
}

}  // namespace

void answerFile(const std::string& path, std::string_view contentType, const HttpRequest& request,
                HttpAnswer& answer) {
  const OpenFile file(path);
  std::uint64_t size = 0;
  if (!file.size(size)) {
    notFound(answer);
    return;
  }
  answer.headers = "Accept-Ranges: bytes\r\n";
  // Ranges belong to GET alone. The service gives no validator, so an If-Range never matches
  // and asks for the whole file.
  const std::string_view range = request.method == "GET" && request.headerCount("If-Range") == 0
                                     ? request.header("Range")
                                     : std::string_view();
  const std::string boundary = range.empty() ? std::string() : freshBoundary();
  const MultipartLayout layout{contentType, boundary};
  const RangeDecision decision = decideRanges(range, size, layout);
  answer.contentType = contentType;
  switch (decision.answer) {
    case RangeAnswer::kWhole:
      if (size > 0 && !file.append(ByteRange{0, size - 1}, answer.body)) {
        notFound(answer);
      }
      return;
    case RangeAnswer::kUnsatisfiable:
      answer.status = 416;
      answer.headers += "Content-Range: bytes */" + std::to_string(size) + "\r\n";
      answer.contentType = "text/plain";
      return;
    case RangeAnswer::kPartial:
      break;
  }
  answer.status = 206;
  bool read = true;
  if (decision.ranges.size() == 1) {
    answer.headers += "Content-Range: " + contentRange(decision.ranges.front(), size) + "\r\n";
    read = file.append(decision.ranges.front(), answer.body);
  } else {
    answer.contentType = "multipart/byteranges; boundary=" + boundary;
    for (const ByteRange& part : decision.ranges) {
      answer.body += partHead(part, size, layout);
      read = read && file.append(part, answer.body);
    }
    answer.body += multipartEnd(layout);
  }
  if (!read) {
    notFound(answer);
  }
}

}  // namespace varnock::service
