#pragma once
// The service's power management, run on the window's thread: the three
// one-shot timer slots (after-record action, start-application, wake-up),
// the countdown before the after-record action (window timer 2), the
// actions themselves, and what stands in for the suspend broadcasts:
//
//   suspend query  -> a "block" sleep inhibitor held while a schedule
//                     starts within 150 s or a recording runs or is being
//                     prepared (checked every few seconds and at each
//                     change of the schedules);
//   suspend        -> a "delay" inhibitor; at PrepareForSleep(true) the
//                     wake-up is armed 120 s before the nearest schedule,
//                     or as early as the hardware honours when the suspend
//                     goes ahead although it should have been refused; the
//                     RTC alarm is set to the same time, as logind does not
//                     tell a hibernation from a suspend; then the inhibitor
//                     is let go;
//   resume         -> PrepareForSleep(false): the wake setting is put back
//                     and the delay inhibitor taken again;
//   power-off      -> a "delay" shutdown inhibitor; at PrepareForShutdown
//                     the RTC alarm is set for the next schedule.
//
// An RTC alarm the service set is cleared again once the schedule it was
// set for is no longer the next one (deleted, disabled, moved, recorded).
//
// An after-record action never cuts into a recording: when it comes due
// while a recording runs or is being prepared, or one is due within 150 s,
// it waits; a recording that starts meanwhile takes its place (with its
// own action, or none), otherwise it goes ahead, with a new countdown,
// once nothing is due any more.
//
// With no enabled schedule in the future, or no monitor (nobody logged
// on), no wake-up is armed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/loop/EventLoop.h"
#include "platform/power/WakeTimer.h"
#include "platform/session/ConsoleUser.h"
#include "service/log/ServiceLog.h"
#include "service/messages/ServiceMessages.h"
#include "service/messages/WindowPoster.h"
#include "service/power/PowerSystem.h"
#include "service/timer/CTeskTimer.h"

namespace TESKTV::SERVICE {

// Window timers of the sleep-block check and of the delayed release of the
// delay lock (next to timers 2 and 4).
inline constexpr std::uint64_t kSleepGateTimerId = 6;
inline constexpr std::uint64_t kSleepDelayTimerId = 7;

enum class PowerEvent { kQuerySuspend, kSuspend, kResumeAutomatic, kResumeSuspend, kOther };

struct NearestSchedule {
  bool rightNow = false;
  // Seconds from now to the nearest schedule; nothing without a monitor
  // or without an enabled schedule in the future.
  std::optional<std::int64_t> secondsAhead;
};

struct SleepTime {
  std::int32_t category = 0;
  std::int32_t seconds = 0;
};

class PowerManager {
 public:
  static constexpr std::int64_t kRefuseWithinSeconds = 150;
  static constexpr std::int64_t kWakeAheadSeconds = 120;
  // The earliest wake-up armed: the kernel will not sleep with an alarm
  // less than 2 s away, an alarm that expires before the machine is asleep
  // wakes nothing, and going to sleep takes a few seconds.
  static constexpr std::int64_t kEarliestWakeSeconds = 10;
  static constexpr std::chrono::milliseconds kCountdownTick{1000};
  static constexpr std::chrono::milliseconds kSleepGateCheck{5000};
  static constexpr std::chrono::milliseconds kArmingGrace{500};
  static constexpr int kRefuse = -1;

  struct Hooks {
    // NearestTime of the monitor (0: none); nothing without a monitor.
    std::function<std::optional<std::int64_t>()> nearestTime;
    // InVokeRemainTime on the "Quick" control.
    std::function<void(std::int32_t category, std::int32_t seconds)> invokeRemainTime;
    // InVokeCloseAP on the "AP" control.
    std::function<void()> invokeCloseAP;
    // A recording is being prepared and its program not started yet.
    std::function<bool()> recordingPrepared;
  };

  struct Dependencies {
    quorvane::platform::EventLoop* loop = nullptr;  // required; its clock is the clock
    WindowPoster* window = nullptr;                 // required; receives the timers' messages
    std::uintptr_t timerOwner = 0;                  // owner of the window timers
    ServiceLog* log = nullptr;                      // required
    quorvane::platform::WakeTimerFactory* wakeTimers = nullptr;  // no timers without
    PowerSystem* power = nullptr;                   // no actions and no inhibitors without
    WakeSetting* wakeSetting = nullptr;             // wake timers not allowed explicitly without
    const quorvane::platform::ConsoleUserProvider* consoleUsers = nullptr;  // for log-off
    std::uint32_t countDownSec = 60;
    // The system is newer than major version 5 (always so here).
    bool newerSystem = true;
  };

  PowerManager(Dependencies deps, Hooks hooks);
  // Stops the window timers and the one-shot timers; lets the locks go.
  ~PowerManager();
  PowerManager(const PowerManager&) = delete;
  PowerManager& operator=(const PowerManager&) = delete;

  // Takes the delay inhibitors, listens for PrepareForSleep and
  // PrepareForShutdown and starts the periodic CheckSchedules.
  void Start();

  CTeskTimer* CreateTimer(std::int32_t kind, std::int64_t seconds);
  void SetSleepTime(std::int32_t category, std::int32_t seconds);
  void CancelSleepTime();
  SleepTime GetSleepTime();
  NearestSchedule HasScheduleRightNow(std::int64_t windowSeconds);
  void NotifyRemainProc();
  int DoPowerBroadcast(PowerEvent event);

  // A timer's message reached the window.
  void OnTimerMessage(TimerKind kind);
  // Window timer 2.
  void OnCountdownTick();
  // The recording program runs until `end` (wall seconds).
  void RecordingRunsUntil(std::int64_t end);
  // Holds or lets go the block inhibitor as the schedules say now.
  void RefreshSleepBlock();
  // The schedules or the recordings changed (also run every few seconds):
  // the block inhibitor, a stale RTC alarm, a waiting after-record action.
  void CheckSchedules();
  void OnPrepareForSleep(bool start);
  void OnPrepareForShutdown(bool start);

  void RunExitWindows(bool hibernate);
  void ShutDown();
  void ActiveLogoff();

  CTeskTimer* SleepActionTimer() const { return sleepTimer_.get(); }
  CTeskTimer* StartApTimer() const { return startApTimer_.get(); }
  CTeskTimer* WakeUpTimer() const { return wakeUpTimer_.get(); }
  std::int32_t PendingCategory() const { return pendingCategory_; }
  std::int32_t Countdown() const { return countdown_; }
  bool CountdownFirst() const { return countdownFirst_; }
  bool SleepBlocked() const { return blockHeld_; }
  // An after-record action came due and waits for the recordings.
  bool ActionWaiting() const { return actionWaiting_; }

 private:
  std::int64_t Now() const;
  quorvane::platform::EventLoop::TimerKey Key(std::uint64_t id) const { return {deps_.timerOwner, id}; }
  void AllowWakeTimers();
  void RestoreWakeTimers();
  // Arms the wake-up for the nearest schedule; true when one is due within
  // the refusal window.
  bool ArmWakeUpForNextSchedule(bool armNowWhenDue);
  // Arms the wake-up 120 s before a schedule `secondsAhead` away, but no
  // sooner than the hardware can honour.
  void ArmWakeUp(std::int64_t secondsAhead);
  // As early as the hardware honours when a recording runs or is being
  // prepared, else for the nearest schedule.
  void ArmEarliestWakeUp();
  std::optional<std::int64_t> WakeUpDue() const;
  // The nearest enabled schedule ahead, in wall seconds.
  std::optional<std::int64_t> NearestAhead() const;
  bool RecordingBusy(std::int64_t at) const;
  // Whether an action performed at `at` would cut into a recording or
  // leave the PC asleep or off when one starts.
  bool ActionMustWait(std::int64_t at) const;
  // When the pending action would be performed.
  std::int64_t ActionTime() const;
  void WaitWithAction();
  void DropPendingAction();
  void ResumeWaitingAction();
  // Sets the RTC alarm to `at` (wall seconds); clears the one the service
  // set when nothing is to be woken for.
  void ProgramFirmwareAlarm(std::optional<std::int64_t> at, const char* where);
  void ClearStaleFirmwareAlarm();
  void PerformPending();

  Dependencies deps_;
  Hooks hooks_;
  ServiceLog& log_;

  std::unique_ptr<CTeskTimer> sleepTimer_;
  std::unique_ptr<CTeskTimer> startApTimer_;
  std::unique_ptr<CTeskTimer> wakeUpTimer_;
  std::int32_t pendingCategory_ = -1;
  std::int32_t countdown_;
  bool countdownFirst_ = false;
  bool actionWaiting_ = false;
  std::int64_t recordingEnd_ = 0;
  bool blockHeld_ = false;
  bool sleeping_ = false;

  // The RTC alarm the service set, and the start of the schedule it was
  // set for (0: none ahead then).
  struct FirmwareAlarm {
    std::int64_t at = 0;
    std::int64_t forSchedule = 0;
  };
  std::optional<FirmwareAlarm> firmwareAlarm_;
};

}  // namespace TESKTV::SERVICE
