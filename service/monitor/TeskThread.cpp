/*
 * A base for a worker thread, built on three manual-reset events. Start resets them and launches
 * Body, which calls Run and then sets `exited_`. Stop sets both stop events and joins the thread.
 * Pause and WaitTimed let Run sleep while still ending early when a stop is requested; WaitTimed
 * also ends when the wall clock jumps.
 */
#include "service/monitor/TeskThread.h"

#include <algorithm>
#include <system_error>

namespace TESKTV::THREAD {

namespace platform = quorvane::platform;
using namespace std::chrono_literals;

namespace {

constexpr auto kCompatibilityPause = 1000ms;

}  // namespace

TeskThread::TeskThread(platform::Clock& clock, bool is64BitSystem)
    : clock_(clock),
      is64BitSystem_(is64BitSystem),
      waitStop_(clock, platform::ClockEvent::ResetMode::kManual, true),
      runStop_(clock, platform::ClockEvent::ResetMode::kManual, true),
      exited_(clock, platform::ClockEvent::ResetMode::kManual, true) {}

TeskThread::~TeskThread() { Stop(); }

bool TeskThread::Start() {
  // A thread object that is still joinable is reused only after it has exited; while it is still
  // running, Start fails.
  if (thread_.Joinable()) {
    if (!exited_.IsSet()) return false;
    thread_.Join();
  }
  // Reset here rather than in the thread, so that a Stop right after Start
  // is not lost.
  waitStop_.Reset();
  runStop_.Reset();
  exited_.Reset();
  try {
    thread_ = platform::ClockThread(clock_, [this] { Body(); });
  } catch (const std::system_error&) {
    // Creating the thread failed, so `exited_` is set again and IsRunning reports false.
    exited_.Set();
    return false;
  }
  return true;
}

void TeskThread::Body() {
  Run();
  exited_.Set();
}

bool TeskThread::Stop() {
  if (!thread_.Joinable()) return true;
  // A thread that has already exited needs no signal, but it is joined in either case.
  if (!exited_.IsSet()) {
    waitStop_.Set();
    runStop_.Set();
  }
  thread_.Join();
  return true;
}

bool TeskThread::IsRunning() const { return !exited_.IsSet(); }

bool TeskThread::StopRequested() const { return runStop_.IsSet(); }

bool TeskThread::Pause(std::chrono::milliseconds duration) {
  // True when the whole duration passed, and false when a stop ended the wait.
  return !waitStop_.WaitUntil(clock_.DeadlineAfter(duration));
}

void TeskThread::WaitTimed(std::chrono::milliseconds duration) {
  if (is64BitSystem_) {
    // The first second is spent in Pause, and a stop during it ends WaitTimed at once.
    if (!Pause(kCompatibilityPause)) return;
    duration -= kCompatibilityPause;
  }
  const platform::WallTime begin = clock_.Wall();
  const platform::WallTime due = begin + duration;
  const platform::MonoTime monoDue = clock_.DeadlineAfter(duration);
  // A jump of the wall clock (a resume) ends the wait early.
  const auto wallMoved = [&] {
    const platform::WallTime now = clock_.Wall();
    // The wait also ends when the wall clock moves back to before `begin`.
    return now >= due || now < begin;
  };
  const std::optional<std::chrono::milliseconds> poll = clock_.WallJumpPollInterval();
  for (;;) {
    // When the clock asks for polling, each wait lasts at most one poll interval, so a wall jump
    // is noticed between waits.
    const platform::MonoTime until = poll ? std::min(clock_.DeadlineAfter(*poll), monoDue) : monoDue;
    // A true result, from a stop or from the predicate, ends the wait.
    if (waitStop_.WaitUntil(until, wallMoved)) return;
    // Returns once the wall clock has moved or the monotonic deadline has passed; otherwise it
    // waits again.
    if (wallMoved() || clock_.Mono() >= monoDue) return;
  }
}

}  // namespace TESKTV::THREAD
