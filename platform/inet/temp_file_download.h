// A file fetched over WinInet into the user's temporary folder, for players that cannot open
// a web address themselves. Blocking and bounded: meant for a worker thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace varnock {

inline constexpr int kTempFileReadDeadlineMs = 120000;
// Connecting, sending, the wait for the head, reading until the deadline and one last wait.
inline constexpr int kTempFileDownloadBoundMs =
    15000 + 30000 + 30000 + kTempFileReadDeadlineMs + 30000 + 5000;

// Fetches `url` (http:// or https:// only) into a new file of the temporary folder whose name
// ends with `suffix`. Gives the file's full path, or empty on any failure: another scheme, no
// answer within the bounds, a status other than 200, or more than maxBytes (the partial file
// is removed then).
//
// The whole fetch ends within kTempFileDownloadBoundMs: reading stops (as a failure) once
// kTempFileReadDeadlineMs have passed since the start. Redirects are not followed (WinInet under
// wine follows a redirect loop without end); a redirect is a status other than 200.
[[nodiscard]] std::wstring downloadToTempFile(const Text& url, std::wstring_view suffix,
                                              std::size_t maxBytes);

// Removes a file made by downloadToTempFile; nothing for an empty path.
void removeTempFile(const std::wstring& path);

}  // namespace varnock
