#include "app/supporters_read.h"

#include <utility>
#include <vector>

#include "app/globals.h"
#include "platform/inet/page_fetcher.h"
#include "platform/ui/framework.h"
#include "varnock/settings.h"

namespace varnock {

namespace {

enum class ReadState { NotStarted, Reading, Read };

// User-interface thread only: the worker hands its result over with runOnUiThread.
ReadState g_state = ReadState::NotStarted;
std::vector<std::function<void()>> g_waiting;

void listRead(Text text) {
  g_supportersText = std::move(text);
  g_state = ReadState::Read;
  std::vector<std::function<void()>> waiting;
  waiting.swap(g_waiting);
  for (auto& call : waiting) call();
}

}  // namespace

void startReadingSupportersList() {
  if (g_state != ReadState::NotStarted) return;
  g_state = ReadState::Reading;
  // Without a worker the read happens here: the list is still there before anyone shows it.
  if (!ui::startThread([] {
         Text text = fetchSupportersList(settings::kServiceBaseUrl);
         ui::runOnUiThread([text = std::move(text)]() mutable { listRead(std::move(text)); });
       }).valid()) {
    listRead(fetchSupportersList(settings::kServiceBaseUrl));
  }
}

void whenSupportersListRead(std::function<void()> call) {
  if (!call) return;
  if (g_state == ReadState::Read) {
    call();
    return;
  }
  g_waiting.push_back(std::move(call));
  startReadingSupportersList();
}

}  // namespace varnock
