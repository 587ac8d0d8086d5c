/*
 * Waits are timed on the clock's monotonic time from Start. The stop flag is read and written only
 * under mutex_, and Stop notifies after releasing the lock, which wakes any pending wait.
 */
#include "tools/TestCmd/Pacer.h"

namespace quorvane::tools::testcmd {

void Pacer::Start() { start_ = clock_.Mono(); }

bool Pacer::WaitUntilOffset(std::chrono::nanoseconds offset) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Unpaced, or already stopped: return at once without touching the clock.
  if (!paced_ || stop_) return !stop_;
  return !clock_.WaitUntil(lock, wake_, start_ + offset, [this] { return stop_; });
}

void Pacer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  clock_.Notify(wake_);
}

bool Pacer::Stopped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

}  // namespace quorvane::tools::testcmd
