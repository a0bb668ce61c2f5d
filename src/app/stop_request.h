#pragma once

#include <atomic>

namespace robust_mis {

// A request to stop a long computation early, raised by SIGINT or SIGTERM
// once the handlers are installed. Searches poll it between steps and then
// return the best they have.
std::atomic<bool>& stopRequest();

// Routes SIGINT and SIGTERM to stopRequest(). A second signal of either kind,
// a second or more after the first, ends the process at once, for a user who
// does not want to wait; one sooner is taken as the same stop delivered twice.
void installStopSignalHandlers();

}  // namespace robust_mis
