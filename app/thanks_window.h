// The acknowledgements window "鸣谢": the supporters read by the toolbar, each row's postscript
// on selection, a scrolling caption, and the service's music with a speaker to switch it off
// and on.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "text/text.h"

namespace varnock {

class ThanksWindow : public ui::Window {
 public:
  // musicUrl: the service's music, by default ServiceBaseUrl + "/test/1.MP3".
  explicit ThanksWindow(Text musicUrl = {});
  ~ThanksWindow() override;

  // The alias the music plays under; one instance of the music at most.
  static constexpr const wchar_t* kMusicAlias = L"123";
  // The largest music file fetched.
  static constexpr std::size_t kMaxMusicBytes = 32u << 20;

  // Rows added; 0 after reporting a rejected pattern or an empty list.
  int fillSupportersList(const Text& text);

  // The local copy of the music, once it has been fetched; removed with the window.
  struct MusicFile;

 private:
  void created();
  void musicOff();
  void musicOn();
  void fetchMusic();
  void musicArrived(std::shared_ptr<MusicFile> file);

  Text musicUrl_;
  std::shared_ptr<MusicFile> music_;
  bool musicWanted_ = false;
  bool fetching_ = false;
};

}  // namespace varnock
