// The supporters list, read from the service once per run off the user-interface thread.
// g_supportersText holds it once the read has ended (empty when it failed); whoever shows it
// waits for that through whenSupportersListRead.
#pragma once

#include <functional>

namespace varnock {

// Starts the read on a worker (once per run; later calls do nothing). User-interface thread.
void startReadingSupportersList();

// Runs the call on the user-interface thread once g_supportersText holds the list: at once when
// the read has already ended, else when it ends. User-interface thread.
void whenSupportersListRead(std::function<void()> call);

}  // namespace varnock
