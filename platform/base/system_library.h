// System libraries loaded the first time one of their functions is called, rather than by the
// loader at start: each library the program imports is mapped and initialised before its first
// window, and most (networking, music, file dialogs) are needed only later or never.
//   inline constexpr SystemLibrary kWinInet{L"wininet.dll"};
//   inline HINTERNET InternetOpenW(LPCWSTR a, DWORD b, LPCWSTR c, LPCWSTR d, DWORD e) {
//     static constinit SystemFunction<decltype(::InternetOpenW)> f{kWinInet, "InternetOpenW"};
//     return f.callOr(nullptr, a, b, c, d, e);
//   }
// `decltype` names the function's type without referring to it, so no import is made.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>

namespace varnock {

// One library of the system folder (never the program's folder or the current one, where a
// planted file of the same name could be). Loaded on the first lookup and kept to the end.
class SystemLibrary {
 public:
  constexpr explicit SystemLibrary(const wchar_t* fileName) : fileName_(fileName) {}

  // The export `name`; null when the library cannot be loaded or has no such export, with the
  // thread's last error saying which. Any thread may call it.
  [[nodiscard]] FARPROC find(const char* name) const;

 private:
  const wchar_t* fileName_;
};

// The address of one export, found on the first call that needs it. Threads that race to find
// it find the same address; while it cannot be found every call tries again.
class SystemExport {
 public:
  constexpr SystemExport(const SystemLibrary& library, const char* name)
      : library_(&library), name_(name) {}

  [[nodiscard]] FARPROC address() const {
    FARPROC found = address_.load(std::memory_order_relaxed);
    return found ? found : find();
  }

 private:
  FARPROC find() const;
  const SystemLibrary* library_;
  const char* name_;
  mutable std::atomic<FARPROC> address_{nullptr};
};

template <typename Function>
class SystemFunction;

// A function of a system library with its type. Made constant (`static constinit`), so that a
// call costs a load and a test and no guard.
template <typename Result, typename... Parameters>
class SystemFunction<Result WINAPI(Parameters...)> {
 public:
  constexpr SystemFunction(const SystemLibrary& library, const char* name)
      : export_(library, name) {}

  // The function's result; `failed` when the library or the function is missing (the thread's
  // last error then says which, as the failing call would). A template, so that a function
  // without a result can be named too.
  template <typename Failed, typename... Arguments>
  Result callOr(Failed failed, Arguments&&... arguments) const {
    const Pointer function = pointer();
    if (!function) return static_cast<Result>(failed);
    return function(std::forward<Arguments>(arguments)...);
  }

  // For a function without a result: nothing is done when it is missing.
  template <typename... Arguments>
  void callIfPresent(Arguments&&... arguments) const {
    if (const Pointer function = pointer()) function(std::forward<Arguments>(arguments)...);
  }

 private:
  using Pointer = Result(WINAPI*)(Parameters...);

  Pointer pointer() const {
    return reinterpret_cast<Pointer>(reinterpret_cast<void*>(export_.address()));
  }

  SystemExport export_;
};

}  // namespace varnock
