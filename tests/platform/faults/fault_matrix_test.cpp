// Every network client of the program against every way a server can misbehave (the
// fault-server fixture), as one table. Each cell must return within the client's bound, keep at
// most kMaxPageBytes, report the failure as the client does, and hold no byte that the server
// did not send as the body. The cells run side by side, so the whole table takes about as long
// as its slowest cell.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstring>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/wide.h"
#include "platform/inet/page_fetcher.h"
#include "platform/inet/resumable_downloader.h"
#include "platform/inet/temp_file_download.h"
#include "platform/winhttp/web_request.h"
#include "web/fetch/page_limits.h"
#include "web/fetch/service_protocol.h"
#include "web/request/request_engine.h"
#include "web/request/status_texts.h"

namespace varnock {
namespace {

const Text kServer = "http://127.0.0.1:" + std::to_string(VARNOCK_FAULT_PORT);
const Text kRefused = "http://127.0.0.1:" + std::to_string(VARNOCK_FAULT_REFUSED_PORT);

// What a file held before a download into it: a part of the same file fetched earlier. No
// server mode sends a 'p', so any of these bytes left after a rewrite would show.
const Bytes kPartialFile(100, 'p');

// What one call gave back.
struct Result {
  Bytes body;
  Text status;  // webRequest's status text; the label text for the online count
  // A client that writes into a file holding kPartialFile: whether it reported a failure, and
  // what the file held afterwards (read block by block, never whole).
  bool writesFile = false;
  bool reportedFailure = false;
  std::uint64_t fileSize = 0;
  bool fileUntouched = false;       // exactly kPartialFile
  std::bitset<256> fileByteValues;  // every byte value in the file
};

const char* endName(DownloadEnd end) {
  switch (end) {
    case DownloadEnd::None:
      return "None";
    case DownloadEnd::Done:
      return "Done";
    case DownloadEnd::NotPrepared:
      return "NotPrepared";
    case DownloadEnd::NoSession:
      return "NoSession";
    case DownloadEnd::CannotConnect:
      return "CannotConnect";
    case DownloadEnd::TimedOut:
      return "TimedOut";
    case DownloadEnd::Dropped:
      return "Dropped";
    case DownloadEnd::Refused:
      return "Refused";
    case DownloadEnd::NotHttp:
      return "NotHttp";
    case DownloadEnd::WriteFailed:
      return "WriteFailed";
    case DownloadEnd::Stopped:
      return "Stopped";
  }
  return "?";
}

// The resumable downloader continuing a file that already holds kPartialFile.
Result resumeDownload(const Text& base) {
  static std::atomic<int> serial{0};
  Result r;
  r.writesFile = true;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring path = std::wstring(temp) + L"fault-download-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++serial) + L".pdf";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, kPartialFile.data(), static_cast<DWORD>(kPartialFile.size()), &written, nullptr);
  CloseHandle(file);
  {
    ResumableDownloader downloader;
    if (downloader.prepare(base + "/atlas.pdf", fromWide(path))) {
      r.reportedFailure = !downloader.download(nullptr, nullptr);
      r.status =
          Text(endName(downloader.lastEnd())) + " " + std::to_string(downloader.lastStatus());
    } else {
      r.reportedFailure = true;
      r.status = "not prepared";
    }
  }
  Bytes head;
  file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::vector<unsigned char> block(1 << 20);
  DWORD read = 0;
  while (file != INVALID_HANDLE_VALUE &&
         ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &read, nullptr) &&
         read > 0) {
    if (head.size() < kPartialFile.size() + 1)
      head.append(reinterpret_cast<const char*>(block.data()),
                  std::min<std::size_t>(read, kPartialFile.size() + 1 - head.size()));
    for (DWORD i = 0; i < read; ++i) r.fileByteValues.set(block[i]);
    r.fileSize += read;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  r.fileUntouched = head == kPartialFile;
  DeleteFileW(path.c_str());
  return r;
}

struct Client {
  const char* name;
  int boundMs;  // the bound the client's code states
  // The client gives an empty page when a read fails part-way (the plain request and what is
  // built on it); the others keep what was read.
  bool emptyWhenCut;
  // WinInet under wine reads the rest of a body whose length was declared when the request
  // handle closes, about 1 MB/s, so a body cut at kMaxPageBytes of 200 MiB costs minutes there.
  bool drainsDeclaredRest;
  std::function<Result(const Text& baseUrl)> call;
  // What it keeps becomes a file: nothing beyond a declared length, nothing of an answer that
  // is not HTTP.
  bool fileOfTheBody = false;
};

// What wine's WinInet may add for the declared rest of the 200 MiB body (see Client).
constexpr int kWineDrainAllowanceMs = 300000;

// Adding a client is one row.
const Client kClients[] = {
    {"fetchPage", kInetExchangeBoundMs, false, true,
     [](const Text& base) { return Result{bytesOf(fetchPage(base + "/"))}; }},
    {"plainRequest", kInetExchangeBoundMs, true, true,
     [](const Text& base) { return Result{plainRequest(base + "/")}; }},
    {"webRequest", kWebRequestBoundMs, false, false,
     [](const Text& base) {
       WebRequestOutput out;
       (void)webRequest({.url = base + "/"}, &out);
       return Result{out.responseBytes, out.status};
     }},
    {"onlineCount", kInetExchangeBoundMs, true, true,
     [](const Text& base) {
       Result r;
       int calls = 0;
       refreshOnlineCount(base, [&](const Text& label) {
         r.status = label;
         ++calls;
       });
       if (calls != 1) r.status = "label set " + std::to_string(calls) + " times";
       return r;
     }},
    // The music of the acknowledgements window, fetched into a temporary file: the result is
    // the file's bytes, and no file may be left behind when the fetch fails.
    {"musicFetch", kTempFileDownloadBoundMs, true, true,
     [](const Text& base) {
       Result r;
       const std::wstring path = downloadToTempFile(base + "/", L".mp3", kMaxPageBytes);
       if (!path.empty()) {
         const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
         char block[65536];
         DWORD read = 0;
         while (file != INVALID_HANDLE_VALUE &&
                ReadFile(file, block, sizeof block, &read, nullptr) && read > 0)
           r.body.append(block, read);
         if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
         removeTempFile(path);
       }
       return r;
     },
     true},
    // The file is what the downloader leaves; it holds no page, so no page limit cuts it.
    {"downloader", kDownloadStallBoundMs, true, true, resumeDownload},
};

// What a cell must give. Body: the bytes a client may keep (every byte from this set), and the
// most of them. A failure is what a client reports when it has no usable page: an empty body;
// for webRequest an empty body or a status other than a success; for the online count the
// label "当线". With no page to be had every client fails; with a body cut short (or beyond the
// page limit) the clients that are emptyWhenCut fail and the others keep what was read.
enum class Outcome { NoPage, Cut, Page };

struct Mode {
  const char* name;
  const char* path;  // empty: the refused port
  const char*
      bodyBytes;  // null: any bytes (the server's noise may be read as an old HTTP/0.9 body)
  std::size_t maxBody;
  Outcome outcome;
  // How the resumable downloader's end reads: a refused connection, a timeout, a drop, a refusal
  // by status and an answer that is not HTTP each its own way.
  const char* downloaderEnd;
  bool declaresHugeRest = false;
  std::size_t declaredBody = 0;  // a Content-Length shorter than the body sent
};

const Mode kModes[] = {
    {"refuse", "", "", 0, Outcome::NoPage, "CannotConnect 0"},
    {"accept, never answer", "/silent", "", 0, Outcome::NoPage, "TimedOut 0"},
    {"head, then silent", "/head-silent", "", 0, Outcome::NoPage, "TimedOut 200"},
    {"drip 1 byte/s", "/drip", "f", 64, Outcome::Cut, "TimedOut 200"},
    {"reset in the head", "/reset-head", "", 0, Outcome::NoPage, "Dropped 200"},
    {"reset in the body", "/reset-body", "f", 1000, Outcome::Cut, "Dropped 200"},
    {"1 MiB header line", "/long-header", "f", 4, Outcome::Page, "Done 200"},
    {"200 MiB body", "/huge-body", "f", kMaxPageBytes, Outcome::Cut, "Done 200", true},
    {"broken chunked", "/bad-chunked", "f", 8, Outcome::Page, "Done 200"},
    {"redirect loop", "/redirect-loop", "", 0, Outcome::NoPage, "Refused 302"},
    {"redirect to file:", "/redirect-scheme", "", 0, Outcome::NoPage, "Refused 302"},
    {"redirect, then a page", "/redirect-once", "fault-serv", 12, Outcome::Page, "Done 200"},
    {"Content-Length too long", "/length-short", "1", 100, Outcome::Cut, "Dropped 200"},
    {"Content-Length too short", "/length-long", "2", 1000, Outcome::Page, "Done 200", false, 10},
    {"non-HTTP bytes", "/garbage", nullptr, 4096 + 64, Outcome::Page, "NotHttp 200"},
};

int boundMs(const Client& client, const Mode& mode) {
  return client.boundMs +
         (mode.declaresHugeRest && client.drainsDeclaredRest ? kWineDrainAllowanceMs : 0);
}

bool failed(const Client& client, const Result& r) {
  if (std::string(client.name) == "webRequest")
    return r.body.empty() || r.status.rfind("200", 0) != 0 || r.status == status::kReadFailed;
  if (std::string(client.name) == "onlineCount") return r.status == "当线";
  return r.body.empty();
}

// A file the downloader wrote into: either left as it was (always so when no body came), or
// rewritten from its start with body bytes of the server and nothing else: not a byte of an
// answer that is not HTTP, nor beyond a declared length. Only a whole body is a success.
void checkFile(const Mode& mode, const Result& r, const std::string& where) {
  const bool wholeBody = mode.outcome == Outcome::Page || mode.declaresHugeRest;
  if (!wholeBody) {
    EXPECT_TRUE(r.reportedFailure) << where;
  } else if (mode.bodyBytes) {
    EXPECT_FALSE(r.reportedFailure) << where;
  }
  if (r.fileUntouched) {
    EXPECT_EQ(r.fileSize, kPartialFile.size()) << where;
    return;
  }
  EXPECT_NE(mode.outcome, Outcome::NoPage) << where << ": emptied, though no body came";
  EXPECT_NE(mode.bodyBytes, nullptr) << where << ": bytes of an answer that is not HTTP";
  if (!mode.bodyBytes) return;
  for (int value = 0; value < 256; ++value) {
    if (r.fileByteValues.test(static_cast<std::size_t>(value))) {
      EXPECT_TRUE(value != 0 && std::strchr(mode.bodyBytes, value) != nullptr)
          << where << ": the file holds byte " << value;
    }
  }
  if (mode.declaresHugeRest) {
    EXPECT_EQ(r.fileSize, 200u << 20) << where;
  } else {
    EXPECT_LE(r.fileSize, mode.declaredBody ? mode.declaredBody : mode.maxBody) << where;
  }
}

struct Cell {
  Cell(const Client* c, const Mode* m) : client(c), mode(m) {}
  const Client* client;
  const Mode* mode;
  Result result;
  ULONGLONG ms = 0;
  std::atomic<bool> finished{false};
};

std::size_t peakPrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  return counters.PeakPagefileUsage;
}

TEST(FaultMatrix, EveryClientSurvivesEveryMisbehavingServer) {
  std::deque<Cell> cells;  // a cell's thread holds its address
  for (const Client& client : kClients)
    for (const Mode& mode : kModes) cells.emplace_back(&client, &mode);

  // Each cell reports when it is done; a cell still running well past every bound is a hang,
  // named before the process ends (its thread cannot be stopped).
  std::atomic<std::size_t> done{0};
  for (Cell& cell : cells) {
    std::thread([&cell, &done] {
      const Text base = *cell.mode->path ? kServer + cell.mode->path : kRefused;
      const ULONGLONG start = GetTickCount64();
      cell.result = cell.client->call(base);
      cell.ms = GetTickCount64() - start;
      cell.finished = true;
      ++done;
    }).detach();
  }
  int longestBound = 0;
  for (const Cell& cell : cells)
    longestBound = std::max(longestBound, boundMs(*cell.client, *cell.mode));
  const ULONGLONG giveUp = GetTickCount64() + static_cast<ULONGLONG>(longestBound) + 30000;
  while (done < cells.size() && GetTickCount64() < giveUp) Sleep(100);
  if (done < cells.size()) {
    for (const Cell& cell : cells) {
      if (!cell.finished) {
        std::printf("HANG: %s / %s\n", cell.client->name, cell.mode->name);
      }
    }
    std::fflush(stdout);
    ADD_FAILURE() << "cells still running past every bound";
    TerminateProcess(GetCurrentProcess(), 1);
  }

  std::printf("%-14s %-26s %9s %8s  %s\n", "client", "mode", "bytes", "ms", "status");
  for (const Cell& cell : cells) {
    const Client& client = *cell.client;
    const Mode& mode = *cell.mode;
    const Result& r = cell.result;
    std::printf("%-14s %-26s %9llu %8llu  %s\n", client.name, mode.name,
                static_cast<unsigned long long>(r.writesFile ? r.fileSize : r.body.size()),
                static_cast<unsigned long long>(cell.ms), r.status.c_str());
    const std::string where = std::string(client.name) + " / " + mode.name;
    EXPECT_LE(cell.ms, static_cast<ULONGLONG>(boundMs(client, mode))) << where;
    if (r.writesFile) {
      checkFile(mode, r, where);
      EXPECT_EQ(r.status, mode.downloaderEnd) << where;
      continue;
    }
    EXPECT_LE(r.body.size(), std::min(mode.maxBody, kMaxPageBytes)) << where;
    if (mode.bodyBytes) {
      EXPECT_EQ(r.body.find_first_not_of(mode.bodyBytes), Bytes::npos) << where;
    }
    if (client.fileOfTheBody) {
      EXPECT_TRUE(mode.bodyBytes || r.body.empty()) << where << ": an answer that is not HTTP";
      if (mode.declaredBody) {
        EXPECT_LE(r.body.size(), mode.declaredBody) << where;
      }
    }
    if (mode.outcome == Outcome::NoPage || (mode.outcome == Outcome::Cut && client.emptyWhenCut)) {
      EXPECT_TRUE(failed(client, r)) << where;
    }
  }
  // A fetch into a file that failed leaves no file; those that worked were removed above.
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring leftovers =
      std::wstring(temp) + L"Varnock-" + std::to_wstring(GetCurrentProcessId()) + L"-*";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(leftovers.c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file was left behind";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  // Every 200 MiB cell holds at most one page at a time, with a copy or two while it is
  // turned into text.
  const std::size_t peak = peakPrivateBytes();
  std::printf("peak private bytes: %zu MiB\n", peak >> 20);
  EXPECT_LE(peak, std::size(kClients) * 4 * kMaxPageBytes + (256u << 20));
}

}  // namespace
}  // namespace varnock
