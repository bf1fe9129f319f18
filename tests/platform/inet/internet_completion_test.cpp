/*
 * Checks how InternetCompletion turns a WinInet-style call that may finish later into one blocking
 * run with a time limit. Each test gives run a callable that stands for the call: it either
 * returns its outcome at once or fails with ERROR_IO_PENDING, after which the end has to arrive
 * through statusCallback, addressed by the number from context(). No connection is opened, since
 * the reports are made by hand with a null handle.
 */
#include "platform/inet/internet_completion.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace varnock {
namespace {

// Reports the end of a call as WinInet does, from another thread after a while.
void reportLater(DWORD_PTR context, DWORD_PTR result, DWORD error, DWORD delayMs) {
  // The detached thread outlives this function, so it captures by value. It carries only the
  // context number, and end exists just for the length of the callback.
  std::thread([=] {
    Sleep(delayMs);
    INTERNET_ASYNC_RESULT end{result, error};
    InternetCompletion::statusCallback(nullptr, context, INTERNET_STATUS_REQUEST_COMPLETE, &end,
                                       sizeof end);
  }).detach();
}

BOOL pends() {
  // FALSE together with this error marks a call as still under way; FALSE with another error is a
  // final failure.
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

TEST(InternetCompletion, CallThatDoesNotPendEndsAsItReturned) {
  InternetCompletion completion;
  const InternetCompletion::End done = completion.run(1000, [] { return TRUE; });
  EXPECT_TRUE(done.succeeded);
  const InternetCompletion::End failed = completion.run(1000, [] {
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return FALSE;
  });
  EXPECT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.error, static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
}

TEST(InternetCompletion, PendingCallEndsAsItsCallbackReports) {
  const struct {
    DWORD_PTR result;
    DWORD error;
  } cases[] = {{TRUE, 0}, {FALSE, ERROR_INTERNET_CONNECTION_RESET}};
  InternetCompletion completion;
  for (const auto& c : cases) {
    // The report is scheduled first, and its 100 ms delay gives run time to start waiting.
    reportLater(completion.context(), c.result, c.error, 100);
    const InternetCompletion::End end = completion.run(5000, pends);
    EXPECT_EQ(end.succeeded, c.result != 0) << c.error;
    EXPECT_EQ(end.error, c.error);
  }
}

TEST(InternetCompletion, EndThatDoesNotComeInTimeIsATimeout) {
  InternetCompletion completion;
  const ULONGLONG start = GetTickCount64();
  const InternetCompletion::End end = completion.run(300, pends);
  // The limit sits below 300 because the tick count advances in coarse steps and can show slightly
  // less than the time waited.
  EXPECT_GE(GetTickCount64() - start, 250u);
  EXPECT_FALSE(end.succeeded);
  EXPECT_FALSE(end.ended);
  EXPECT_EQ(end.error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

TEST(InternetCompletion, EndReportedByACallThatDidNotPendEndsNoLaterWait) {
  InternetCompletion completion;
  const InternetCompletion::End done = completion.run(1000, [&] {
    // This report arrives inside a call that then returns TRUE, so no wait uses it up. Left
    // standing, it would end the pending run below at once.
    INTERNET_ASYNC_RESULT end{TRUE, 0};
    InternetCompletion::statusCallback(nullptr, completion.context(),
                                       INTERNET_STATUS_REQUEST_COMPLETE, &end, sizeof end);
    return TRUE;
  });
  EXPECT_TRUE(done.succeeded);
  const InternetCompletion::End next = completion.run(300, pends);
  EXPECT_FALSE(next.ended);
  EXPECT_EQ(next.error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

TEST(InternetCompletion, LateEndReachesNeitherAGoneNorAnotherCompletion) {
  auto gone = std::make_unique<InternetCompletion>();
  const DWORD_PTR goneContext = gone->context();
  gone.reset();
  InternetCompletion other;
  // If a context number were used again, the late report below would end the wait of other.
  EXPECT_NE(other.context(), goneContext);
  INTERNET_ASYNC_RESULT late{TRUE, 0};
  InternetCompletion::statusCallback(nullptr, goneContext, INTERNET_STATUS_REQUEST_COMPLETE, &late,
                                     sizeof late);
  // Other reports of the same handle are not ends either.
  InternetCompletion::statusCallback(nullptr, other.context(), INTERNET_STATUS_RESPONSE_RECEIVED,
                                     &late, sizeof late);
  const InternetCompletion::End end = other.run(300, pends);
  EXPECT_EQ(end.error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

}  // namespace
}  // namespace varnock
