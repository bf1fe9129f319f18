// Runs the calling thread's pending window messages, so a window stays responsive while its
// thread waits on something else.
#pragma once

namespace varnock {

// Dispatches every message already queued for the calling thread and returns. A WM_QUIT is put
// back for the thread's own message loop.
void processPendingWindowEvents();

}  // namespace varnock
