// Bounds on every wait of a WinInet handle.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "platform/inet/wininet_calls.h"

#include <algorithm>

namespace varnock {

// Wine never fires the default receive timeout and does not pass a session's timeouts on to
// the handles made from it, so every handle (session, connection, request) gets its own bounds.
inline void boundWaits(HINTERNET handle, int connectMs, int sendMs, int receiveMs) {
  const struct {
    DWORD option;
    int milliseconds;
  } bounds[] = {
      {INTERNET_OPTION_CONNECT_TIMEOUT, connectMs},
      {INTERNET_OPTION_SEND_TIMEOUT, sendMs},
      {INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs},
      {INTERNET_OPTION_DATA_SEND_TIMEOUT, sendMs},
      {INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, receiveMs},
  };
  for (const auto& bound : bounds) {
    DWORD value = static_cast<DWORD>(std::max(bound.milliseconds, 0));
    wininet::InternetSetOptionW(handle, bound.option, &value, sizeof value);
  }
}

}  // namespace varnock
