/*
 * A set-or-unset flag guarded by a mutex, whose waits go through the Clock so that a simulated
 * clock can drive them.
 */
#include "platform/clock/ClockEvent.h"

namespace quorvane::platform {

ClockEvent::ClockEvent(Clock& clock, ResetMode mode, bool initiallySet)
    : clock_(clock), mode_(mode), set_(initiallySet) {}

void ClockEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  // The notify goes through the clock, so a simulated clock knows the waiters have work.
  clock_.Notify(cv_);
}

void ClockEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  set_ = false;
}

bool ClockEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

bool ClockEvent::WaitUntil(MonoTime deadline) { return WaitUntil(deadline, [] { return false; }); }

bool ClockEvent::WaitUntil(MonoTime deadline, const std::function<bool()>& alsoEnd) {
  std::unique_lock<std::mutex> lock(mutex_);
  (void)clock_.WaitUntil(lock, cv_, deadline, [&] { return set_ || alsoEnd(); });
  const bool signalled = set_;
  // An auto-reset event is consumed by this wait, so no later wait sees the same Set.
  if (signalled && mode_ == ResetMode::kAuto) set_ = false;
  return signalled;
}

}  // namespace quorvane::platform
