// varnock-atlas-site: the demo atlas site. Search, detail and download pages for a few sample
// atlases, and their files with byte ranges. Listens on 127.0.0.1 only.
//
//   varnock-atlas-site --port N --data DIR [--large-mb 64] [--pace-mb 0] [--lifetime 0]
//
//   /?s=TEXT&cat=-100066     results (TEXT in UTF-8, percent-escaped, as real sites take it);
//                            "slow-N" answers the same way over N seconds
//   /atlas/ID.html           detail page, linking the download page
//   /down/ID.html            download page (UTF-8), linking the file
//   /files/NAME              the atlas file; "Range: bytes=N-" gives 206 from N, 416 past the end
//   /faults/MODE/NAME        the same file, misbehaving for the downloader's tests:
//       ignore-range         always 200 with the whole file
//       gone-on-resume       404 for a request from an offset above 0
//       cut-at-N             the connection closes once the body reaches file offset N
//       drop                 the connection closes after the head, before the body's first byte
//       stall-at-N           the body stops at file offset N; the connection stays open, silent
//       pause-at-N           the body pauses for a second at file offset N, brings the next
//                            2000 bytes in pieces of 100 every 100 ms, then the rest at once
//       no-length            the body without Content-Length (chunked)
//   /test/last-range/NAME    the Range header of the last request for NAME ("none" without one)
//   /test/replace/NAME       puts a new version of NAME in place: every byte's lowest bit
//                            turned, the same size, a new ETag and Last-Modified;
//                            "?length=N" makes the new version N bytes long
//   /test/bare/files/NAME, /test/bare/faults/MODE/NAME
//                            the same answers without ETag and Last-Modified
//
// Every file answer carries ETag and Last-Modified (but the bare ones); a Range with an If-Range
// that no longer names the file gets the whole file (200).
//
// --data: the folder where the atlas files are written at start (kept when already there).
// --large-mb: size of the large sample atlas. --pace-mb: at most this many MB/s per download
// (0: unlimited). --lifetime: stop by itself after this many seconds (0: never).
// SIGTERM or SIGINT stops it.
#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "atlas-site/atlas_catalog.h"
#include "atlas-site/file_versions.h"

namespace {

using namespace varnock::atlassite;

std::atomic<bool> g_stopping{false};

struct Options {
  int port = 0;
  std::string data;
  std::int64_t largeMb = 64;
  double paceMb = 0;
  int lifetime = 0;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--port")
      options.port = std::atoi(value.c_str());
    else if (name == "--data")
      options.data = value;
    else if (name == "--large-mb")
      options.largeMb = std::atoll(value.c_str());
    else if (name == "--pace-mb")
      options.paceMb = std::atof(value.c_str());
    else if (name == "--lifetime")
      options.lifetime = std::atoi(value.c_str());
    else
      return std::nullopt;
  }
  if (options.port <= 0 || options.data.empty() || options.largeMb < 50) return std::nullopt;
  return options;
}

// The search text as a WordPress site of UTF-8 pages takes it: UTF-8, each byte that is not part
// of a valid sequence replaced by U+FFFD. GBK bytes thus find nothing, as on a real site.
std::string scrubUtf8(const std::string& text) {
  iconv_t check = iconv_open("UTF-8", "UTF-8");
  std::string out;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char buffer[256];
    char* to = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(check, &in, &inLeft, &to, &outLeft);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(check, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(check);
  return out;
}

struct Fault {
  std::string mode;
  std::int64_t at = -1;
  bool validators = true;  // false: neither ETag nor Last-Modified, as some servers answer
};

// The longest file a test may make of an atlas.
constexpr std::int64_t kMaxReplacedBytes = 256LL * 1024 * 1024;

// A decimal number of at most 18 digits; nothing for any other text.
std::optional<std::int64_t> decimal(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stoll(text);
}

// "bytes=N-" or "bytes=N-M": N; nothing for any other form.
std::optional<std::int64_t> rangeStart(const std::string& header) {
  if (header.rfind("bytes=", 0) != 0) return std::nullopt;
  const std::string range = header.substr(6);
  const std::size_t dash = range.find('-');
  if (dash == std::string::npos) return std::nullopt;
  return decimal(range.substr(0, dash));
}

class Site {
 public:
  explicit Site(const Options& options)
      : options_(options), atlases_(sampleAtlases(options.largeMb * 1024 * 1024)) {}

  bool prepare() { return generateDataFiles(atlases_, options_.data); }

  void route(httplib::Server& server) {
    server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.has_param("s")) {
        const std::string term = scrubUtf8(req.get_param_value("s"));
        const std::string page = searchPage(atlases_, term, base(req));
        if (const int seconds = slowSearchSeconds(term)) return trickle(res, page, seconds);
        html(res, page);
      } else {
        html(res, homePage());
      }
    });
    server.Get(R"(/atlas/(\d+)\.html)",
               [this](const httplib::Request& req, httplib::Response& res) {
                 if (const Atlas* atlas = byId(req.matches[1]))
                   html(res, detailPage(*atlas, base(req)));
                 else
                   notFound(res);
               });
    server.Get(R"(/down/(\d+)\.html)", [this](const httplib::Request& req, httplib::Response& res) {
      if (const Atlas* atlas = byId(req.matches[1]))
        html(res, downloadPage(*atlas, base(req)));
      else
        notFound(res);
    });
    for (const bool validators : {true, false}) {
      const std::string prefix = validators ? "" : "/test/bare";
      server.Get(prefix + R"(/files/(.+))",
                 [this, validators](const httplib::Request& req, httplib::Response& res) {
                   serveFile(req, res, req.matches[1], Fault{"", -1, validators});
                 });
      server.Get(prefix + R"(/faults/([a-z-]+?)(?:-(\d+))?/(.+))",
                 [this, validators](const httplib::Request& req, httplib::Response& res) {
                   Fault fault{req.matches[1], -1, validators};
                   if (req.matches[2].matched) fault.at = std::stoll(req.matches[2]);
                   serveFile(req, res, req.matches[3], fault);
                 });
    }
    server.Get(R"(/test/replace/(.+))", [this](const httplib::Request& req,
                                               httplib::Response& res) {
      const Atlas* atlas = byLinkName(req.matches[1]);
      if (!atlas) return notFound(res);
      const std::optional<std::int64_t> length = req.has_param("length")
                                                     ? decimal(req.get_param_value("length"))
                                                     : std::optional<std::int64_t>(sizeOf(*atlas));
      if (!length || *length < 1 || *length > kMaxReplacedBytes || !replaceAtlas(*atlas, *length)) {
        res.status = 400;
        return res.set_content("not replaced", "text/plain");
      }
      res.set_content("replaced", "text/plain");
    });
    server.Get(R"(/test/last-range/(.+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                 std::lock_guard lock(mutex_);
                 const auto found = lastRange_.find(req.matches[1]);
                 res.set_content(found == lastRange_.end() ? "none" : found->second, "text/plain");
               });
  }

 private:
  static std::string base(const httplib::Request& req) {
    return "http://" + req.get_header_value("Host");
  }

  static void html(httplib::Response& res, const std::string& page) {
    res.set_content(page, "text/html; charset=utf-8");
  }

  // The search "slow-N" (N from 1 to 30) takes N seconds to answer: the page comes in pieces,
  // one every 200 ms, so that a client can be closed while it reads.
  static int slowSearchSeconds(const std::string& term) {
    if (term.rfind("slow-", 0) != 0) return 0;
    const int seconds = std::atoi(term.c_str() + 5);
    return seconds >= 1 && seconds <= 30 ? seconds : 0;
  }

  static void trickle(httplib::Response& res, const std::string& page, int seconds) {
    const std::size_t pieces = static_cast<std::size_t>(seconds) * 5;
    const std::size_t pieceSize = page.size() / pieces + 1;
    res.set_chunked_content_provider(
        "text/html; charset=utf-8", [page, pieceSize](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= page.size()) {
            sink.done();
            return true;
          }
          if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
          if (g_stopping) return false;
          const std::size_t count = std::min(pieceSize, page.size() - offset);
          return sink.write(page.data() + offset, count);
        });
  }

  static void notFound(httplib::Response& res) {
    res.status = 404;
    html(res, "<html><body><p>404 页面不存在</p></body></html>");
  }

  const Atlas* byId(const std::string& id) const {
    for (const Atlas& atlas : atlases_) {
      if (std::to_string(atlas.id) == id) return &atlas;
    }
    return nullptr;
  }

  const Atlas* byLinkName(const std::string& name) const {
    for (const Atlas& atlas : atlases_) {
      if (atlas.linkName == name) return &atlas;
    }
    return nullptr;
  }

  // The version an atlas file is at, and its length then.
  struct Current {
    int version = 0;
    std::int64_t size = 0;
  };
  Current currentOf(const Atlas& atlas) {
    std::lock_guard lock(mutex_);
    return {versions_[atlas.id], sizeOfLocked(atlas)};
  }
  std::int64_t sizeOf(const Atlas& atlas) {
    std::lock_guard lock(mutex_);
    return sizeOfLocked(atlas);
  }
  std::int64_t sizeOfLocked(const Atlas& atlas) const {
    const auto found = sizes_.find(atlas.id);
    return found == sizes_.end() ? atlas.size : found->second;
  }

  // The first version was made when the site started; a later one a second after the last, so
  // that each has its own date.
  std::time_t modifiedAt(int version) const { return started_ + version; }

  // Rewrites the atlas's data file as its next version, `length` bytes long: the first
  // version's bytes, each with its lowest bit turned in every odd version. So each version
  // differs from the one before it at every offset they share, and two replacements of the
  // first version's length give its bytes back.
  bool replaceAtlas(const Atlas& atlas, std::int64_t length) {
    std::lock_guard lock(mutex_);
    const int version = versions_[atlas.id] + 1;
    const std::string path = options_.data + "/" + atlas.dataFile;
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    std::string block(65536, '\0');
    bool written = ftruncate(fd, length) == 0;
    for (std::int64_t at = 0; at < length && written;) {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::int64_t>(65536, length - at));
      fillAtlasBytes(atlas.id, at, block.data(), count);
      if (version % 2 == 1) {
        for (std::size_t i = 0; i < count; ++i) block[i] = static_cast<char>(block[i] ^ 1);
      }
      written = pwrite(fd, block.data(), count, at) == static_cast<ssize_t>(count);
      at += static_cast<std::int64_t>(count);
    }
    close(fd);
    if (!written) return false;
    versions_[atlas.id] = version;
    sizes_[atlas.id] = length;
    return true;
  }

  void serveFile(const httplib::Request& req, httplib::Response& res, const std::string& name,
                 const Fault& fault) {
    // The range is answered here, exactly, rather than by the library's own range handling.
    const_cast<httplib::Request&>(req).ranges.clear();
    const std::string rangeHeader = req.get_header_value("Range");
    {
      std::lock_guard lock(mutex_);
      lastRange_[name] = rangeHeader.empty() ? "none" : rangeHeader;
    }
    const Atlas* atlas = byLinkName(name);
    if (!atlas) return notFound(res);
    const auto [version, size] = currentOf(*atlas);
    const std::string etag = entityTag(atlas->id, version);
    if (fault.validators) {
      res.set_header("ETag", etag);
      res.set_header("Last-Modified", httpDate(modifiedAt(version)));
    }
    // An answer without validators has nothing an If-Range could name.
    const std::string ifRange = req.get_header_value("If-Range");
    const bool rangeHolds =
        ifRange.empty() || (fault.validators &&
                            ifRangeMatches(ifRange, etag, modifiedAt(version), std::time(nullptr)));
    const std::string range = rangeHolds ? rangeHeader : std::string();
    std::int64_t from = rangeStart(range).value_or(0);
    if (fault.mode == "gone-on-resume" && from > 0) return notFound(res);
    if (fault.mode == "ignore-range") from = 0;
    if (from >= size && from > 0) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    if (!range.empty() && fault.mode != "ignore-range") {
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                          std::to_string(size - 1) + "/" + std::to_string(size));
    } else {
      res.status = 200;
    }
    const std::string path = options_.data + "/" + atlas->dataFile;
    const std::int64_t cutAt = fault.mode == "cut-at" ? fault.at : -1;
    const std::int64_t stallAt = fault.mode == "stall-at" ? fault.at : -1;
    const std::int64_t pauseAt = fault.mode == "pause-at" ? fault.at : -1;
    const bool drop = fault.mode == "drop";
    const double pace = options_.paceMb * 1024 * 1024;
    auto started =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    auto provide = [path, from, cutAt, stallAt, pauseAt, drop, pace, started](
                       std::size_t offset, std::size_t length, httplib::DataSink& sink) {
      const std::int64_t at = from + static_cast<std::int64_t>(offset);
      std::size_t count = std::min<std::size_t>(length, 64 * 1024);
      // A request that starts below the cut is cut; one from the cut on (a resume) is not.
      if ((cutAt >= 0 && from < cutAt && at >= cutAt) || drop)
        return false;  // the library closes the connection
      if (stallAt >= 0 && at >= stallAt) {
        for (int waited = 0; waited < 1200 && !g_stopping && sink.is_writable(); ++waited) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
      }
      for (const std::int64_t limit : {cutAt, stallAt, pauseAt}) {
        if (limit > at) count = std::min<std::size_t>(count, static_cast<std::size_t>(limit - at));
      }
      constexpr std::int64_t kTrickled = 2000;
      if (pauseAt >= 0 && at >= pauseAt && at < pauseAt + kTrickled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(at == pauseAt ? 1000 : 100));
        count = std::min<std::size_t>(count, 100);
      }
      if (pace > 0) {
        const double due = static_cast<double>(offset) / pace;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - *started;
        if (due > spent.count())
          std::this_thread::sleep_for(std::chrono::duration<double>(due - spent.count()));
      }
      std::string block(count, '\0');
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) return false;
      const ssize_t got = pread(fd, block.data(), count, at);
      close(fd);
      if (got <= 0) return false;
      return sink.write(block.data(), static_cast<std::size_t>(got));
    };
    const std::size_t length = static_cast<std::size_t>(size - from);
    if (fault.mode == "no-length") {
      res.set_chunked_content_provider(
          "application/pdf", [provide, length](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= length) {
              sink.done();
              return true;
            }
            return provide(offset, length - offset, sink);
          });
      return;
    }
    res.set_content_provider(length, "application/pdf", provide);
  }

  Options options_;
  std::vector<Atlas> atlases_;
  std::mutex mutex_;
  std::map<std::string, std::string> lastRange_;
  std::map<int, int> versions_;        // by atlas id; 0 until replaced
  std::map<int, std::int64_t> sizes_;  // by atlas id, once replaced
  std::time_t started_ = std::time(nullptr) - 60;
};

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: varnock-atlas-site --port N --data DIR [--large-mb 64 (at least 50)] "
                 "[--pace-mb 0] [--lifetime 0]\n");
    return 2;
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Site site(*options);
  if (!site.prepare()) {
    std::fprintf(stderr, "varnock-atlas-site: cannot write the atlas files in %s\n",
                 options->data.c_str());
    return 1;
  }
  httplib::Server server;
  site.route(server);
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::printf("%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    std::fflush(stdout);
  });
  if (!server.bind_to_port("127.0.0.1", options->port)) {
    std::fprintf(stderr, "varnock-atlas-site: cannot listen on 127.0.0.1:%d\n", options->port);
    return 1;
  }
  std::printf("varnock-atlas-site: on 127.0.0.1:%d, atlas files in %s\n", options->port,
              options->data.c_str());
  std::fflush(stdout);

  std::thread signalWaiter([&server, &stopSignals, lifetime = options->lifetime] {
    int received = 0;
    if (lifetime > 0) {
      timespec limit{lifetime, 0};
      sigtimedwait(&stopSignals, nullptr, &limit);
    } else {
      sigwait(&stopSignals, &received);
    }
    g_stopping = true;
    server.stop();
  });
  const bool served = server.listen_after_bind();
  g_stopping = true;
  pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  return served ? 0 : 1;
}
