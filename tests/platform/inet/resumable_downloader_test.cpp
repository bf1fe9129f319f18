// The resumable downloader over WinInet against the demo atlas site on 127.0.0.1 (started by
// CTest), whose /faults/ paths misbehave on purpose. Every file that ends up on disk is
// compared byte for byte with the site's own copy of the atlas.
#include "platform/inet/resumable_downloader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/wide.h"
#include "platform/inet/page_fetcher.h"
#include "text/files.h"
#include "web/download/download_rules.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;

const Text kSite = "http://127.0.0.1:" + std::to_string(VARNOCK_DOWNLOAD_SITE_PORT);

// Wine maps the Unix root to drive Z:.
Text windowsPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

Bytes sourceOf(const char* dataFile) {
  return readFile(windowsPath(ATLAS_SITE_DATA) + "\\" + dataFile);
}

// Equal bytes, or where they first differ (bytes are not printed whole).
::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; first difference at " << at;
}

// Where the fault paths below misbehave: inside a block, and right after a whole one (20
// blocks), where the next read finds nothing.
constexpr std::size_t kFaultPlaces[] = {200000, 204800};

Text lastRange(const Text& linkName) { return fetchPage(kSite + "/test/last-range/" + linkName); }

class ResumableDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = windowsPath(DOWNLOAD_WORK_DIR) + "\\" + name;
    std::error_code ignored;
    fs::remove_all(toWide(folder_), ignored);
    fs::create_directories(toWide(folder_));
    target_ = folder_ + "\\atlas.pdf";
  }

  void writeTarget(const Bytes& bytes) { ASSERT_TRUE(writeFile(target_, bytes)); }
  Bytes target() const { return readFile(target_); }
  // The file holds what the downloader counted, and that is the source's start.
  void expectKeptStartOf(const Bytes& source, const ResumableDownloader& downloader) const {
    const Bytes kept = target();
    EXPECT_EQ(downloader.downloadedBytes(), static_cast<std::int64_t>(kept.size()));
    EXPECT_TRUE(sameBytes(kept, source.substr(0, kept.size())));
  }

  // prepare and download; counts the callbacks.
  bool run(ResumableDownloader& downloader, const Text& path) {
    if (!downloader.prepare(kSite + path, target_)) return false;
    return downloader.download([this] { ++progressCalls_; }, [this] { ++stopCalls_; });
  }

  Text folder_;
  Text target_;
  int progressCalls_ = 0;
  int stopCalls_ = 0;
};

TEST_F(ResumableDownloaderTest, FreshDownloadIsTheWholeFile) {
  const Bytes source = sourceOf("atlas-2.pdf");
  ResumableDownloader downloader;
  ASSERT_TRUE(run(downloader, "/files/16G101-2.pdf"));
  EXPECT_TRUE(sameBytes(target(), source));
  EXPECT_EQ(lastRange("16G101-2.pdf"), "bytes=0-");
  EXPECT_EQ(downloader.totalBytes(), static_cast<std::int64_t>(source.size()));
  EXPECT_EQ(downloader.downloadedBytes(), static_cast<std::int64_t>(source.size()));
  EXPECT_EQ(downloader.percent(), 100);
  EXPECT_FALSE(downloader.isRunning());
  EXPECT_EQ(downloader.lastEnd(), DownloadEnd::Done);
  EXPECT_GE(progressCalls_, static_cast<int>(source.size() / 10240));
  EXPECT_EQ(stopCalls_, 0);
}

TEST_F(ResumableDownloaderTest, CutConnectionKeepsTheBytesAndTheNextDownloadResumes) {
  const Bytes source = sourceOf("atlas-2.pdf");
  const std::int64_t cut = 123457;
  ResumableDownloader downloader;
  EXPECT_FALSE(run(downloader, "/faults/cut-at-123457/16G101-2.pdf"));
  EXPECT_EQ(downloader.lastEnd(), DownloadEnd::Dropped);
  EXPECT_TRUE(sameBytes(target(), source.substr(0, cut)));

  ASSERT_TRUE(downloader.prepare(kSite + "/faults/cut-at-123457/16G101-2.pdf", target_));
  EXPECT_EQ(downloader.downloadedBytes(), cut);
  ASSERT_TRUE(downloader.download([] {}, [] {}));
  EXPECT_EQ(lastRange("16G101-2.pdf"), "bytes=123457-");
  EXPECT_EQ(downloader.totalBytes(), static_cast<std::int64_t>(source.size()));
  EXPECT_TRUE(sameBytes(target(), source));
}

// The site puts a new version of the atlas in place between the cut and the resume: the
// resume's If-Range no longer names the file, the site sends it whole, and the file ends as
// the new version, never as the old head joined to the new tail.
TEST_F(ResumableDownloaderTest, FileReplacedBetweenCutAndResumeEndsAsTheNewFile) {
  const Bytes old = sourceOf("atlas-2.pdf");
  const Text path = "/faults/cut-at-123457/16G101-2.pdf";
  const Text whole = "/files/16G101-2.pdf";  // the resume, past the cut
  ResumableDownloader downloader;
  EXPECT_FALSE(run(downloader, path));
  ASSERT_TRUE(sameBytes(target(), old.substr(0, 123457)));
  EXPECT_TRUE(fs::exists(toWide(folder_ + "\\atlas.meta.pdf")));

  ASSERT_EQ(fetchPage(kSite + "/test/replace/16G101-2.pdf"), "replaced");
  const Bytes replaced = sourceOf("atlas-2.pdf");
  ASSERT_NE(replaced, old);
  ASSERT_TRUE(downloader.prepare(kSite + whole, target_));
  ASSERT_TRUE(downloader.download([] {}, [] {}));
  EXPECT_TRUE(sameBytes(target(), replaced));
  EXPECT_FALSE(fs::exists(toWide(folder_ + "\\atlas.meta.pdf")))
      << "the mark goes with the partial file";

  // Unchanged since the first answer, the file resumes from the cut as before.
  ASSERT_EQ(fetchPage(kSite + "/test/replace/16G101-2.pdf"), "replaced");
  const Bytes again = sourceOf("atlas-2.pdf");
  std::error_code ignored;
  fs::remove(toWide(target_), ignored);
  EXPECT_FALSE(run(downloader, path));
  ASSERT_TRUE(downloader.prepare(kSite + whole, target_));
  ASSERT_TRUE(downloader.download([] {}, [] {}));
  EXPECT_EQ(downloader.lastStatus(), 206);
  EXPECT_EQ(lastRange("16G101-2.pdf"), "bytes=123457-");
  EXPECT_TRUE(sameBytes(target(), again));
  EXPECT_EQ(again, old) << "a second replacement gives the first bytes back";
}

// A site that sends neither ETag nor Last-Modified (the /test/bare/ paths): the mark keeps the
// first answer's length alone, and a resume whose answer announces another length starts the
// file again, so that the file ends as the new one. An unchanged length resumes from the cut.
TEST_F(ResumableDownloaderTest, WithoutValidatorsAnotherLengthStartsTheFileAgain) {
  const Text name = "16G101-2.pdf";
  const std::int64_t cut = 123457;
  const std::int64_t length = static_cast<std::int64_t>(sourceOf("atlas-2.pdf").size());
  const Text mark = folder_ + "\\atlas.meta.pdf";
  struct Case {
    const char* why;
    std::int64_t newLength;  // 0: the atlas stays as it is
    const char* lastRange;
  } cases[] = {
      {"longer", length + 5000, "bytes=0-"},
      {"shorter, still past the cut", cut + 1000, "bytes=0-"},
      {"shorter than the cut", cut - 1000, "bytes=0-"},
      {"unchanged", 0, "bytes=123457-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::error_code ignored;
    fs::remove(toWide(target_), ignored);
    const Bytes old = sourceOf("atlas-2.pdf");
    ResumableDownloader downloader;
    EXPECT_FALSE(run(downloader, "/test/bare/faults/cut-at-123457/" + name));
    ASSERT_TRUE(sameBytes(target(), old.substr(0, cut)));
    const download::ResumeMark kept = download::readResumeMark(textFromBytes(readFile(mark)));
    EXPECT_EQ(kept.validator, "");
    EXPECT_EQ(kept.total, length) << "the first answer's length";

    // Every replacement is undone by a second one of the first length, whatever ends the case.
    struct Restore {
      Text link;
      ~Restore() {
        if (!link.empty()) {
          EXPECT_EQ(fetchPage(link), "replaced");
        }
      }
    } restore;
    if (c.newLength > 0) {
      const Text replace = kSite + "/test/replace/" + name;
      ASSERT_EQ(fetchPage(replace + "?length=" + std::to_string(c.newLength)), "replaced");
      restore.link = replace + "?length=" + std::to_string(length);
    }
    const Bytes now = sourceOf("atlas-2.pdf");
    ASSERT_TRUE(downloader.prepare(kSite + "/test/bare/files/" + name, target_));
    ASSERT_TRUE(downloader.download([] {}, [] {}));
    EXPECT_EQ(lastRange(name), c.lastRange);
    EXPECT_EQ(downloader.lastStatus(), 206);
    EXPECT_EQ(downloader.totalBytes(), static_cast<std::int64_t>(now.size()));
    EXPECT_TRUE(sameBytes(target(), now));
    EXPECT_FALSE(fs::exists(toWide(mark))) << "the mark goes with the partial file";
  }
  EXPECT_EQ(sourceOf("atlas-2.pdf").size(), static_cast<std::size_t>(length));
}

TEST_F(ResumableDownloaderTest, ServerThatIgnoresRangeRewritesTheFileFromItsStart) {
  const Bytes source = sourceOf("atlas-1.pdf");
  writeTarget(Bytes(5000, 'x'));
  ResumableDownloader downloader;
  ASSERT_TRUE(run(downloader, "/faults/ignore-range/16G101-1.pdf"));
  EXPECT_EQ(lastRange("16G101-1.pdf"), "bytes=5000-");
  EXPECT_TRUE(sameBytes(target(), source));
  EXPECT_EQ(downloader.totalBytes(), static_cast<std::int64_t>(source.size()));
}

TEST_F(ResumableDownloaderTest, ErrorAnswersWriteNothing) {
  const Bytes source = sourceOf("atlas-1.pdf");
  const struct {
    const char* path;
    int status;
  } cases[] = {
      {"/faults/gone-on-resume/16G101-1.pdf", 404},
      {"/files/no-such-atlas.pdf", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    writeTarget(source.substr(0, 7777));
    ResumableDownloader downloader;
    EXPECT_FALSE(run(downloader, c.path));
    EXPECT_EQ(downloader.lastEnd(), DownloadEnd::Refused);
    EXPECT_EQ(downloader.lastStatus(), c.status);
    EXPECT_TRUE(sameBytes(target(), source.substr(0, 7777))) << "the partial file is unchanged";
  }
}

// A download that fails before its first byte leaves no file where there was none, however it
// fails; a file that was there stays.
TEST_F(ResumableDownloaderTest, FailureBeforeAnyByteLeavesNoFile) {
  const Text refused = "http://127.0.0.1:" + std::to_string(VARNOCK_INET_CLOSED_PORT);
  const struct {
    Text url;
    DownloadEnd end;
  } cases[] = {
      {kSite + "/files/no-such-atlas.pdf", DownloadEnd::Refused},
      {kSite + "/faults/drop/16G101-1.pdf", DownloadEnd::Dropped},
      {refused + "/16G101-1.pdf", DownloadEnd::CannotConnect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ResumableDownloader downloader;
    ASSERT_TRUE(downloader.prepare(c.url, target_));
    EXPECT_FALSE(downloader.download([] {}, [] {}));
    EXPECT_EQ(downloader.lastEnd(), c.end);
    EXPECT_FALSE(fileExists(target_));
  }
  writeTarget("");
  ResumableDownloader downloader;
  EXPECT_FALSE(run(downloader, "/files/no-such-atlas.pdf"));
  EXPECT_TRUE(fileExists(target_)) << "an empty file that was there is not the download's";
  ASSERT_TRUE(downloader.prepare(kSite + "/files/16G101-1.pdf", folder_ + "\\idle.pdf"));
  downloader.stop();
  EXPECT_FALSE(fileExists(folder_ + "\\idle.pdf")) << "prepared, never downloaded";
}

TEST_F(ResumableDownloaderTest, CompleteFileAnswered416IsDoneWithNothingWritten) {
  const Bytes source = sourceOf("atlas-1.pdf");
  writeTarget(source);
  ResumableDownloader downloader;
  ASSERT_TRUE(run(downloader, "/files/16G101-1.pdf"));
  EXPECT_EQ(downloader.lastStatus(), 416);
  EXPECT_EQ(downloader.percent(), 100);
  EXPECT_EQ(progressCalls_, 0);
  EXPECT_TRUE(sameBytes(target(), source));
}

TEST_F(ResumableDownloaderTest, SilentServerEndsTheDownloadWithinTheTimeoutAndKeepsTheBytes) {
  const Bytes source = sourceOf("atlas-2.pdf");
  for (const std::size_t stallAt : kFaultPlaces) {
    SCOPED_TRACE(stallAt);
    SetUp();
    ResumableDownloader downloader;
    downloader.setTimeouts(2000, 2000, 2000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(run(downloader, "/faults/stall-at-" + std::to_string(stallAt) + "/16G101-2.pdf"));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    EXPECT_LT(seconds, 15);
    EXPECT_EQ(downloader.lastEnd(), DownloadEnd::TimedOut);
    // Every whole block that arrived is kept; the block the timeout broke off is not written.
    EXPECT_GT(target().size(), stallAt - 10240u);
    EXPECT_LE(target().size(), stallAt);
    expectKeptStartOf(source, downloader);
  }
}

TEST_F(ResumableDownloaderTest, BodyThatPausesAndTricklesArrivesWhole) {
  // A second of silence, then 100-byte pieces.
  const Bytes source = sourceOf("atlas-2.pdf");
  for (const std::size_t pauseAt : kFaultPlaces) {
    SCOPED_TRACE(pauseAt);
    SetUp();
    ResumableDownloader downloader;
    downloader.setTimeouts(5000, 5000, 5000);
    EXPECT_TRUE(run(downloader, "/faults/pause-at-" + std::to_string(pauseAt) + "/16G101-2.pdf"));
    EXPECT_EQ(downloader.lastEnd(), DownloadEnd::Done);
    EXPECT_TRUE(sameBytes(target(), source));
  }
}

TEST_F(ResumableDownloaderTest, StopWhileWaitingForBytesEndsAtOnce) {
  const Bytes source = sourceOf("atlas-2.pdf");
  for (const std::size_t stallAt : kFaultPlaces) {
    SCOPED_TRACE(stallAt);
    SetUp();
    stopCalls_ = 0;
    // The default timeouts: only the stop ends the wait soon.
    ResumableDownloader downloader;
    std::atomic<bool> stopped = false;
    std::chrono::steady_clock::time_point stopAt;
    std::thread stopper([&] {
      // Once the last block before the silence is in, then a while into the silence, where the
      // download waits for bytes. Nothing marks that wait from outside, hence a fixed delay.
      for (int waited = 0; waited < 500 && downloader.downloadedBytes() + 10240 <=
                                               static_cast<std::int64_t>(stallAt);
           ++waited) {
        Sleep(20);
      }
      Sleep(700);
      stopAt = std::chrono::steady_clock::now();
      downloader.stop();
      stopped = true;
    });
    EXPECT_FALSE(run(downloader, "/faults/stall-at-" + std::to_string(stallAt) + "/16G101-2.pdf"));
    const auto ended = std::chrono::steady_clock::now();
    stopper.join();
    ASSERT_TRUE(stopped);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - stopAt).count(), 2000);
    EXPECT_EQ(downloader.lastEnd(), DownloadEnd::Stopped);
    EXPECT_EQ(stopCalls_, 1);
    expectKeptStartOf(source, downloader);
  }
}

TEST_F(ResumableDownloaderTest, StopFromAnotherThreadEndsBeforeTheNextRead) {
  const Bytes source = sourceOf("atlas-2.pdf");
  ResumableDownloader downloader;
  ASSERT_TRUE(downloader.prepare(kSite + "/files/16G101-2.pdf", target_));
  std::int64_t atStop = -1;
  const bool done = downloader.download(
      [&] {
        if (++progressCalls_ == 3) {
          std::thread([&] { downloader.stop(); }).join();
          atStop = downloader.downloadedBytes();
        }
      },
      [&] { ++stopCalls_; });
  EXPECT_FALSE(done);
  EXPECT_EQ(stopCalls_, 1);
  EXPECT_EQ(progressCalls_, 3) << "no block is read after the stop";
  EXPECT_EQ(downloader.lastEnd(), DownloadEnd::Stopped);
  EXPECT_EQ(downloader.downloadedBytes(), atStop);
  EXPECT_TRUE(sameBytes(target(), source.substr(0, static_cast<std::size_t>(atStop))));
  // The file was closed: another writer may replace it now.
  EXPECT_TRUE(writeFile(target_, "x"));
}

TEST_F(ResumableDownloaderTest, NoAnnouncedLengthLeavesTheTotalAtTheOffset) {
  const Bytes source = sourceOf("atlas-1.pdf");
  ResumableDownloader downloader;
  ASSERT_TRUE(run(downloader, "/faults/no-length/16G101-1.pdf"));
  EXPECT_FALSE(downloader.lengthAnnounced());
  EXPECT_EQ(downloader.totalBytes(), 0);
  EXPECT_EQ(downloader.percent(), 0);
  EXPECT_TRUE(sameBytes(target(), source));
}

TEST_F(ResumableDownloaderTest, ChineseNameWithASpaceIsRequestedAsUtf8) {
  ResumableDownloader downloader;
  ASSERT_TRUE(run(downloader, "/files/12J201 平屋面.pdf"));
  EXPECT_TRUE(sameBytes(target(), sourceOf("atlas-4.pdf")));
  EXPECT_EQ(downloader.fileName(), "12J201 平屋面.pdf");
  EXPECT_EQ(downloader.fileExtension(), ".pdf");
}

// The request as it reached the wire, from the HTTP fixture's record of every request. The path
// is sent percent-encoded whole, so the fixture answers 404, and nothing is written.
TEST_F(ResumableDownloaderTest, RequestAsksForTheTailWithTheRangeLine) {
  const Text fixture = "http://127.0.0.1:" + std::to_string(VARNOCK_INET_FIXTURE_PORT);
  const struct {
    std::size_t offset;
    const char* name;
    const char* requestLine;
  } cases[] = {
      {0, "/r0.pdf", "GET /%72%30%2E%70%64%66 HTTP/1.1\r\n"},
      {1000, "/r1.pdf", "GET /%72%31%2E%70%64%66 HTTP/1.1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeTarget(Bytes(c.offset, 'x'));
    ResumableDownloader downloader;
    ASSERT_TRUE(downloader.prepare(fixture + c.name, target_));
    EXPECT_FALSE(downloader.download([] {}, [] {}));
    EXPECT_EQ(downloader.lastStatus(), 404);
    EXPECT_EQ(target(), Bytes(c.offset, 'x'));

    Bytes request;
    for (const auto& entry : fs::directory_iterator(toWide(windowsPath(INET_REQUESTS_DIR)))) {
      const Bytes recorded = readFile(fromWide(entry.path().wstring()));
      if (recorded.rfind(c.requestLine, 0) == 0) request = recorded;
    }
    ASSERT_FALSE(request.empty());
    // WinInet writes every header line it is given as "Name: value".
    EXPECT_NE(request.find("\r\nRange: bytes=" + std::to_string(c.offset) + "-\r\n"), Bytes::npos)
        << request.view();
    EXPECT_NE(request.find("\r\nAccept-Language: zh-cn\r\n"), Bytes::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; "
                           "MyIE2; .NET CLR 1.1.4322)\r\n"),
              Bytes::npos);
  }
}

TEST_F(ResumableDownloaderTest, PrepareRefusesOtherSchemesAndMakesTheTargetFolder) {
  ResumableDownloader downloader;
  EXPECT_FALSE(downloader.prepare("ftp://srv/a.pdf", target_));
  EXPECT_EQ(downloader.fileName(), "");
  EXPECT_EQ(downloader.targetPath(), "");
  EXPECT_FALSE(downloader.download([] {}, [] {}));
  EXPECT_EQ(downloader.lastEnd(), DownloadEnd::NotPrepared);

  const Text inNewFolder = folder_ + "\\TJ\\a.pdf";
  ASSERT_TRUE(downloader.prepare(kSite + "/files/16G101-1.pdf", inNewFolder));
  EXPECT_EQ(downloader.targetPath(), inNewFolder);
  EXPECT_EQ(downloader.downloadedBytes(), 0);
  EXPECT_TRUE(fileExists(inNewFolder));
  downloader.stop();  // closes the idle file

  Text defaultTarget;
  ASSERT_TRUE(downloader.prepare("http://srv/dir/a b.pdf", &defaultTarget));
  EXPECT_EQ(defaultTarget, programFolder() + "\\a b.pdf");
  EXPECT_EQ(downloader.requestUrl(), "http://srv/%64%69%72%2F%61%20%62%2E%70%64%66");
  downloader.stop();
  DeleteFileW(toWide(defaultTarget).c_str());
}

}  // namespace
}  // namespace varnock
