/*
 * Plays music by building command strings for the media control interface and sending them through
 * winmm.dll. No state is kept here: the system remembers the open device under its alias, which
 * ties one call to the next.
 */
#include "platform/media/mci_music.h"

#include <windows.h>
#include <mmsystem.h>

#include <cwchar>

#include "platform/base/system_library.h"

namespace varnock {

namespace {

// winmm.dll is loaded with the first command; without it no music plays, as with no device.
MCIERROR sendString(const wchar_t* command, wchar_t* answer, UINT answerLength) {
  static constexpr SystemLibrary winmm{L"winmm.dll"};
  static constinit SystemFunction<decltype(::mciSendStringW)> function{winmm, "mciSendStringW"};
  // Zero means success in this interface, so the fallback must be a nonzero error code.
  return function.callOr(MCIERR_CANNOT_LOAD_DRIVER, command, answer, answerLength, nullptr);
}

MCIERROR send(const std::wstring& command) { return sendString(command.c_str(), nullptr, 0); }

// An error and an empty answer look the same to the caller; the buffer holds 127 characters and
// the terminator.
std::wstring query(const std::wstring& command) {
  wchar_t answer[128] = {};
  if (sendString(command.c_str(), answer, 128) != 0) return {};
  return answer;
}

}  // namespace

bool playMusic(const std::wstring& file, std::wstring_view alias) {
  const std::wstring name(alias);
  // Frees the alias from an earlier play, as an alias in use cannot be opened again; failing
  // because nothing was open is harmless.
  send(L"close " + name);
  // The quotes keep a path with spaces together as one name.
  send(L"open \"" + file + L"\" alias " + name);
  return send(L"play " + name) == 0;
}

bool pauseMusic(std::wstring_view alias) { return send(L"pause " + std::wstring(alias)) == 0; }

bool closeMusic(std::wstring_view alias) { return send(L"close " + std::wstring(alias)) == 0; }

std::wstring musicMode(std::wstring_view alias) {
  return query(L"status " + std::wstring(alias) + L" mode");
}

long musicPosition(std::wstring_view alias) {
  // Must precede the position query, whose number is in the device's current time format.
  query(L"set " + std::wstring(alias) + L" time format milliseconds");
  const std::wstring answer = query(L"status " + std::wstring(alias) + L" position");
  return answer.empty() ? -1 : std::wcstol(answer.c_str(), nullptr, 10);
}

}  // namespace varnock
