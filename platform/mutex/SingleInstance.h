#pragma once
// The start-up check of a program that runs once per machine, on a named
// mutex that the first instance holds for its whole run.
//
// Rules that wait (Velmora Scheduler): a second instance waits for the
// running one to end. When the holder ended without releasing (the usual
// end: the mutex goes with the process) the waiter owns the mutex and
// starts. When the holder released it, the waiter closes its handle and
// creates the mutex anew, starting only if nobody else has it open; so a
// program that keeps the mutex open without owning it also refuses the
// start. The wait result's name and the reason for a refusal go to the
// debug output. A refused start has closed its handle.
//
// Rules that do not wait (Keywise): any existing mutex means another
// instance runs. The handle stays open, because the program may still go
// on as the first instance (when it finds no window of the running one).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/clock/Clock.h"
#include "platform/mutex/NamedMutex.h"

namespace quorvane::platform {

struct InstanceRules {
  std::string mutexName;
  // How long a second instance waits for the running one to end; nothing:
  // it does not wait.
  std::optional<std::chrono::milliseconds> waitForPrevious;
};

// Velmora Scheduler: waits 1 s, or 100 s when the whole command line is
// "//restart" (the previous instance may still be closing).
InstanceRules SchedulerInstanceRules(std::string_view commandLine);
// Keywise: does not wait.
InstanceRules KeywiseInstanceRules();

class SingleInstance {
 public:
  // Creates (or opens) the mutex and decides. An error means the mutex
  // could not be made at all.
  static Result<SingleInstance> Claim(const InstanceRules& rules, Clock& clock = RealClock());

  SingleInstance(SingleInstance&&) noexcept = default;
  SingleInstance& operator=(SingleInstance&&) noexcept = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // This process is the one instance. With waiting rules it owns the
  // mutex; without, it owns it unless the mutex existed already.
  bool IsFirst() const { return first_; }
  // The open mutex handle, if any is still open.
  NamedMutex* mutex() { return mutex_ ? &*mutex_ : nullptr; }
  // Releases and closes the handle (a refused start before it ends).
  void Close() { mutex_.reset(); }

 private:
  SingleInstance(bool first, std::optional<NamedMutex> mutex) : first_(first), mutex_(std::move(mutex)) {}

  bool first_ = false;
  std::optional<NamedMutex> mutex_;
};

}  // namespace quorvane::platform
