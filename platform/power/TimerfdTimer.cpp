/*
 * Implements a one-shot wall-clock timer on a timerfd, optionally on CLOCK_REALTIME_ALARM so that
 * expiry can wake a suspended system. ProbeWakeClock checks once whether that clock can be used.
 * Create picks the clock from the probe and falls back to CLOCK_REALTIME, keeping the reason in
 * the problem text. Arm sets an absolute due time and remembers it in due_, so OnReadable can set
 * the same time again after a clock change cancels the timer. The owner polls the fd and calls
 * OnReadable when it turns readable.
 */
#include "platform/power/TimerfdTimer.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quorvane::platform {

namespace {

std::string ErrnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The earliest representable instant stands for every time at or before
// the epoch: an all-zero it_value would disarm rather than fire.
timespec ToTimespec(WallTime time) {
  // For example, 1.5 s after the epoch gives ns = 1500000000, which becomes {1, 500000000}.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  if (ns <= 0) return timespec{0, 1};
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

WakeClockProbe ProbeWakeClock() {
  timespec resolution{};
  // clock_getres fails when the kernel offers no alarm clock at all.
  if (::clock_getres(CLOCK_REALTIME_ALARM, &resolution) != 0) {
    return {false, ErrnoText("the alarm clock is not available (no RTC usable as wake alarm)", errno)};
  }
  const int fd = ::timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    // EPERM means the clock exists but this process lacks the capability to use it.
    return {false, error == EPERM ? std::string("waking the system needs CAP_WAKE_ALARM")
                                  : ErrnoText("cannot create an alarm timer", error)};
  }
  ::close(fd);
  return {true, {}};
}

Result<TimerfdTimer> TimerfdTimer::Create(bool wakeSystem, const WakeClockProbe& probe) {
  // The alarm clock is used only when waking was asked for and the probe found it usable.
  const bool alarm = wakeSystem && probe.canWake;
  int fd = ::timerfd_create(alarm ? CLOCK_REALTIME_ALARM : CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  // The probe's reason is kept only when waking was asked for but cannot be done; otherwise the
  // text is empty.
  std::string problem = wakeSystem && !alarm ? probe.problem : std::string();
  if (fd < 0 && alarm) {
    // The capability can go between probe and use (a dropped privilege).
    problem = ErrnoText("cannot create an alarm timer", errno);
    fd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd >= 0) return TimerfdTimer(fd, false, std::move(problem));
  }
  if (fd < 0) return MakeError(ErrnoText("cannot create a timer", errno));
  return TimerfdTimer(fd, alarm, std::move(problem));
}

// The moved-from timer gets fd -1, so its destructor and Disarm do nothing.
TimerfdTimer::TimerfdTimer(TimerfdTimer&& other) noexcept
    : fd_(other.fd_),
      wakesSystem_(other.wakesSystem_),
      wakeProblem_(std::move(other.wakeProblem_)),
      due_(other.due_) {
  other.fd_ = -1;
  other.due_.reset();
}

TimerfdTimer& TimerfdTimer::operator=(TimerfdTimer&& other) noexcept {
  if (this != &other) {
    // The old timer is disarmed and closed before this object takes over the other's fd.
    if (fd_ >= 0) {
      (void)Disarm();
      ::close(fd_);
    }
    fd_ = other.fd_;
    wakesSystem_ = other.wakesSystem_;
    wakeProblem_ = std::move(other.wakeProblem_);
    due_ = other.due_;
    other.fd_ = -1;
    other.due_.reset();
  }
  return *this;
}

TimerfdTimer::~TimerfdTimer() {
  if (fd_ < 0) return;
  (void)Disarm();
  ::close(fd_);
}

Status TimerfdTimer::SetTime(WallTime due) {
  itimerspec dueTime{};
  dueTime.it_value = ToTimespec(due);
  // ABSTIME treats it_value as wall time. CANCEL_ON_SET makes the next read fail with ECANCELED
  // when the realtime clock is set. A zero it_interval means the timer fires once.
  if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &dueTime, nullptr) != 0) {
    return MakeError(ErrnoText("cannot arm the timer", errno));
  }
  return Status::Ok();
}

Status TimerfdTimer::Arm(WallTime due) {
  if (fd_ < 0) return MakeError("the timer is closed");
  if (Status set = SetTime(due); !set) {
    // A failed arm clears due_, so a later clock change never sets a stale time again.
    due_.reset();
    return set;
  }
  due_ = due;
  return Status::Ok();
}

Status TimerfdTimer::Disarm() {
  if (fd_ < 0) return Status::Ok();
  due_.reset();
  const itimerspec off{};
  if (::timerfd_settime(fd_, 0, &off, nullptr) != 0) return MakeError(ErrnoText("cannot disarm the timer", errno));
  return Status::Ok();
}

Result<TimerfdTimer::Event> TimerfdTimer::OnReadable() {
  if (fd_ < 0) return MakeError("the timer is closed");
  std::uint64_t expirations = 0;
  for (;;) {
    // A successful read returns the 8-byte expiry count. On this non-blocking fd, nothing pending
    // gives EAGAIN.
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    if (n == static_cast<ssize_t>(sizeof expirations)) {
      due_.reset();
      return Event::kExpired;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return Event::kNothing;
    if (n < 0 && errno == ECANCELED) {
      // Reads fail until the timer is set again.
      if (!due_) return Event::kNothing;
      if (Status set = SetTime(*due_); !set) return set.error();
      return Event::kClockChanged;
    }
    // A read of 0 bytes, or fewer than 8, is reported as a short read.
    return MakeError(n < 0 ? ErrnoText("cannot read the timer", errno) : std::string("short read from the timer"));
  }
}

}  // namespace quorvane::platform
