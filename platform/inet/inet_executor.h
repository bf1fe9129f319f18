// Performs one HTTP exchange with WinInet exactly as described by an InetExchange.
#pragma once

#include "web/fetch/inet_exchange.h"

namespace varnock {

// Opens a session, a connection and a request, sends, reads the whole body in 1024-byte
// blocks and then the whole response header block, and closes all three handles on every
// path. `opened` is false when one of the three handles could not be opened.
[[nodiscard]] InetOutcome runInetExchange(const InetExchange& exchange);

}  // namespace varnock
