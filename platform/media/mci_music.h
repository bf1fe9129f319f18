// Music under an alias, through the media control interface's command strings. The device
// type follows the file's extension. User-interface thread.
#pragma once

#include <string>
#include <string_view>

namespace varnock {

// "close <alias>", "open "<file>" alias <alias>", "play <alias>"; true when "play" succeeds.
// The music starts from its beginning.
bool playMusic(const std::wstring& file, std::wstring_view alias);
// "pause <alias>"; true on success.
bool pauseMusic(std::wstring_view alias);
// "close <alias>"; true on success.
bool closeMusic(std::wstring_view alias);
// The answer to "status <alias> mode" ("playing", "paused", "stopped"); empty when the alias is
// not open.
[[nodiscard]] std::wstring musicMode(std::wstring_view alias);
// The answer to "status <alias> position" in milliseconds; -1 when the alias is not open.
[[nodiscard]] long musicPosition(std::wstring_view alias);

}  // namespace varnock
