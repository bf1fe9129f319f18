#include "platform/inet/internet_completion.h"

#include <mutex>

namespace varnock {

namespace {

// The completions that still wait, a list through their `next_`, and the last number given.
// Numbers are never reused, so a late end cannot reach a later exchange. Few downloads run at
// once: a list is all the lookup needs.
std::mutex waitingMutex;
InternetCompletion* waiting = nullptr;
DWORD_PTR lastNumber = 0;

}  // namespace

// Reset by the wait that sees it: each end is waited for once.
InternetCompletion::InternetCompletion() : ended_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  std::lock_guard lock(waitingMutex);
  number_ = ++lastNumber;
  next_ = waiting;
  waiting = this;
}

InternetCompletion::~InternetCompletion() {
  std::lock_guard lock(waitingMutex);
  for (InternetCompletion** link = &waiting; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

InternetCompletion::End InternetCompletion::waitAgain(DWORD boundMs) {
  if (WaitForSingleObject(ended_.get(), boundMs) != WAIT_OBJECT_0) {
    return {false, ERROR_INTERNET_TIMEOUT, false};
  }
  std::lock_guard lock(waitingMutex);
  return end_;
}

void CALLBACK InternetCompletion::statusCallback(HINTERNET, DWORD_PTR context, DWORD status,
                                                 LPVOID information, DWORD length) {
  if (status != INTERNET_STATUS_REQUEST_COMPLETE || !information ||
      length < sizeof(INTERNET_ASYNC_RESULT)) {
    return;
  }
  const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(information);
  std::lock_guard lock(waitingMutex);
  for (InternetCompletion* completion = waiting; completion; completion = completion->next_) {
    if (completion->number_ == context) {
      completion->end_ = {result->dwResult != 0, result->dwError};
      ++completion->reported_;
      SetEvent(completion->ended_.get());
      return;
    }
  }
}

}  // namespace varnock
