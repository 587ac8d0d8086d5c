#pragma once
// Keeps a generated source to real time on a clock: the picture due at
// offset t after the start is made no earlier than then. Stop (from any
// thread, a signal's for one) ends every wait at once. Without pacing the
// waits return at once and only Stop counts.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/clock/Clock.h"

namespace quorvane::tools::testcmd {

class Pacer {
 public:
  Pacer(platform::Clock& clock, bool paced) : clock_(clock), paced_(paced) {}
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;

  void Start();
  // Waits until `offset` after Start; false when stopped.
  bool WaitUntilOffset(std::chrono::nanoseconds offset);
  void Stop();
  bool Stopped();
  std::chrono::nanoseconds Elapsed() const { return clock_.Mono() - start_; }

 private:
  platform::Clock& clock_;
  const bool paced_;
  platform::MonoTime start_{};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool stop_ = false;
};

}  // namespace quorvane::tools::testcmd
