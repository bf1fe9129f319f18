// The ends of the asynchronous WinInet calls of one exchange (handles of a session opened with
// INTERNET_FLAG_ASYNC and statusCallback, made with context()). A call that is pending ends
// through the callback, on a thread of WinInet's, possibly after the exchange has stopped
// waiting for it and is gone: each completion is found by its number, and an end reported
// under a number no longer registered is dropped.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "platform/base/handles.h"

#include <atomic>

namespace varnock {

class InternetCompletion {
 public:
  // How a call ended: succeeded, or failed with `error`. A wait that ran out leaves the call
  // pending (`ended` false): it may still write into what it was given.
  struct End {
    bool succeeded = false;
    DWORD error = 0;
    bool ended = true;
  };

  InternetCompletion();
  // Close the handles made with context() first.
  ~InternetCompletion();
  InternetCompletion(const InternetCompletion&) = delete;
  InternetCompletion& operator=(const InternetCompletion&) = delete;

  [[nodiscard]] DWORD_PTR context() const { return number_; }

  // Runs `call` (which returns the WinInet call's BOOL) and, when it is pending, waits at most
  // boundMs for its end. A call that does not pend costs no system call here: a read per block
  // is the body's loop.
  template <typename Call>
  End run(DWORD boundMs, const Call& call) {
    const unsigned reportedBefore = reported_.load();
    if (call()) {
      // An end reported for a call that did not pend must not end the next one's wait.
      if (reported_.load() != reportedBefore) (void)WaitForSingleObject(ended_.get(), 0);
      return {true, 0};
    }
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return {false, error};
    return waitAgain(boundMs);
  }

  // Waits at most boundMs more for the end of the call that `run` left pending.
  End waitAgain(DWORD boundMs);

  static void CALLBACK statusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                      LPVOID information, DWORD length);

 private:
  DWORD_PTR number_;
  UniqueKernelHandle ended_;
  End end_;                             // written by the callback under the list's lock
  std::atomic<unsigned> reported_{0};   // ends reported so far
  InternetCompletion* next_ = nullptr;  // the next in the list of those that wait
};

}  // namespace varnock
