// What reading one page into memory may cost, for every client that does it (the page fetcher,
// the service's plain requests, the web request engine): a server that never stops sending, or
// sends one byte at a time, must neither exhaust a 32-bit process nor hold its caller for good.
#pragma once

#include <cstddef>

namespace varnock {

// A body stops growing here and the read counts as failed: what was read is kept, as after any
// failed read.
inline constexpr std::size_t kMaxPageBytes = 64u << 20;

// Reading a body stops this long after the request began, however slowly the server sends; a
// wait for data that is under way then still ends within its receive timeout.
inline constexpr int kPageReadDeadlineMs = 30000;

}  // namespace varnock
