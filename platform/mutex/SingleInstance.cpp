/*
 * Decides at start-up whether this process is the one running instance, using a named mutex that
 * is created already owned. The two rule builders fix the mutex name and whether to wait. Claim
 * creates the mutex through NamedMutex and, if it existed before, waits on it with the given Clock
 * when the rules allow. It returns a SingleInstance that holds the verdict and, where the handle
 * is kept, the open mutex.
 */
#include "platform/mutex/SingleInstance.h"

#include <utility>

#include "platform/debug/DebugOutput.h"

namespace quorvane::platform {

namespace {

constexpr std::chrono::milliseconds kSchedulerWait{1000};
constexpr std::chrono::milliseconds kSchedulerRestartWait{100000};

}  // namespace

// Only an exact match of the whole command line picks the long wait. "//restart" waits 100000 ms;
// any other text, including an empty one, waits 1000 ms.
InstanceRules SchedulerInstanceRules(std::string_view commandLine) {
  return InstanceRules{"Global\\TeskIrSchedulerMutex",
                       commandLine == "//restart" ? kSchedulerRestartWait : kSchedulerWait};
}

// No wait duration, so Claim returns at once whenever the mutex already exists.
InstanceRules KeywiseInstanceRules() { return InstanceRules{"Global\\QuorvaneMutex", std::nullopt}; }

Result<SingleInstance> SingleInstance::Claim(const InstanceRules& rules, Clock& clock) {
  auto created = NamedMutex::Create(rules.mutexName, true);
  if (!created) return created.error();
  std::optional<NamedMutex> mutex(std::move(*created));
  // A mutex that did not exist is owned by this process from creation, so this is the first
  // instance.
  if (!mutex->AlreadyExisted()) return SingleInstance(true, std::move(mutex));
  // Refused without waiting, but the handle stays open so the caller may still go on.
  if (!rules.waitForPrevious) return SingleInstance(false, std::move(mutex));

  const MutexWait waited = mutex->Wait(*rules.waitForPrevious, clock);
  DebugOutput(MutexWaitName(waited));
  switch (waited) {
    // The previous holder ended without releasing, and the wait handed ownership to this process.
    case MutexWait::kAbandoned:
      return SingleInstance(true, std::move(mutex));
    case MutexWait::kAcquired: {
      // Released by its holder, which may still have it open: only a
      // mutex that nobody else has open lets this instance start.
      (void)mutex->Release();
      mutex.reset();
      // Our own handle is closed by now, so AlreadyExisted can only mean another handle is still
      // open. A creation error here also ends in a refusal.
      auto again = NamedMutex::Create(rules.mutexName, true);
      if (again && !again->AlreadyExisted()) return SingleInstance(true, std::move(*again));
      DebugOutput(rules.mutexName + ": still open elsewhere after its release; an older version of another "
                                    "program may be holding it");
      return SingleInstance(false, std::nullopt);
    }
    case MutexWait::kTimedOut:
      DebugOutput(rules.mutexName + ": not released in time; a newer version of another program may be holding it");
      return SingleInstance(false, std::nullopt);
    // A failed wait falls through to the refusal below, with the handle closed.
    case MutexWait::kFailed:
      break;
  }
  return SingleInstance(false, std::nullopt);
}

}  // namespace quorvane::platform
