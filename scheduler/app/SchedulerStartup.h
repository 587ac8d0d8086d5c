#pragma once
// The one-instance check of Velmora Scheduler: a refused start brings the
// running instance's list window to the front.

#include <optional>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/clock/Clock.h"
#include "platform/mutex/SingleInstance.h"

namespace quorvane::scheduler {

// The instance to keep for the whole run, or nothing when another instance
// runs: that one's main window has then been asked to show its list. An
// error: the mutex could not be made.
platform::Result<std::optional<platform::SingleInstance>> ClaimSchedulerInstance(std::string_view commandLine,
                                                                               platform::Clock& clock);

}  // namespace quorvane::scheduler
