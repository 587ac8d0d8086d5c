/*
 * Drives the service's after-record actions, wake-ups and sleep inhibitors from the event loop's
 * thread. SetSleepTime arms the sleep slot through CreateTimer. When that timer's message arrives,
 * OnTimerMessage either starts the one-second countdown (OnCountdownTick) or goes straight to
 * NotifyRemainProc, which performs the action or parks it as waiting when ActionMustWait says a
 * recording would be hit. CheckSchedules runs at Start, every five seconds and after a resume; it
 * keeps the block inhibitor in step, clears a stale RTC alarm and releases a waiting action. The
 * sleep and shutdown handlers arm the wake-up and the firmware alarm before letting the delay
 * inhibitors go, and sleeping_ halts the periodic work meanwhile.
 */
#include "service/power/PowerManager.h"

#include <algorithm>
#include <chrono>

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;

// deps.log is dereferenced here, so it must be set before construction; countdown_ starts at the
// configured countdown length.
PowerManager::PowerManager(Dependencies deps, Hooks hooks)
    : deps_(deps), hooks_(std::move(hooks)), log_(*deps.log), countdown_(static_cast<std::int32_t>(deps.countDownSec)) {}

// The window timers are killed first, so that none of their callbacks, which capture this, can run
// during destruction.
PowerManager::~PowerManager() {
  deps_.loop->KillTimer(Key(kCountdownTimerId));
  deps_.loop->KillTimer(Key(kSleepGateTimerId));
  deps_.loop->KillTimer(Key(kSleepDelayTimerId));
  sleepTimer_.reset();
  startApTimer_.reset();
  wakeUpTimer_.reset();
  if (deps_.power != nullptr) {
    // Empty handlers replace the lambdas from Start, which capture this; all three locks are then
    // let go.
    deps_.power->OnPrepareForSleep({});
    deps_.power->OnPrepareForShutdown({});
    (void)deps_.power->HoldSleepBlock(false);
    (void)deps_.power->HoldSleepDelay(false);
    (void)deps_.power->HoldShutdownDelay(false);
  }
}

std::int64_t PowerManager::Now() const {
  // Whole wall seconds since the epoch, the unit of every schedule time, alarm and recording end
  // in this class.
  return std::chrono::floor<std::chrono::seconds>(deps_.loop->clock().Wall().time_since_epoch()).count();
}

void PowerManager::Start() {
  if (deps_.power != nullptr) {
    deps_.power->OnPrepareForSleep([this](bool start) { OnPrepareForSleep(start); });
    deps_.power->OnPrepareForShutdown([this](bool start) { OnPrepareForShutdown(start); });
    // A failed lock is only logged; suspends then need not wait for the wake-up to be armed.
    if (platform::Status held = deps_.power->HoldSleepDelay(true); !held) {
      log_.Printf("[Wakeward][CScheduleWnd][DoPowerBroadcast] no delay lock: %s", held.error().message.c_str());
    }
    if (platform::Status held = deps_.power->HoldShutdownDelay(true); !held) {
      log_.Printf("[Wakeward][CScheduleWnd][ShutDown] no delay lock: %s", held.error().message.c_str());
    }
  }
  // The direct call sets the block inhibitor at once, instead of after the first 5-second tick.
  deps_.loop->SetTimer(Key(kSleepGateTimerId), kSleepGateCheck, [this] { CheckSchedules(); });
  CheckSchedules();
}

// Any valid kind other than kStartAP and kWakeUp shares the sleep-action slot. An invalid kind
// returns nullptr and leaves every slot alone. The slot's old timer is destroyed before the new
// one is built, so without a wake-timer factory the old timer is still gone. The returned pointer
// stays owned by the slot until the next CreateTimer for it or a reset.
CTeskTimer* PowerManager::CreateTimer(std::int32_t kind, std::int64_t seconds) {
  log_.Write("[Wakeward][CScheduleWnd][CreateTimer] Entry");
  const std::optional<TimerKind> timerKind = TimerKindOf(kind);
  if (!timerKind) return nullptr;
  std::unique_ptr<CTeskTimer>* slot = &sleepTimer_;
  if (*timerKind == TimerKind::kStartAP) {
    slot = &startApTimer_;
  } else if (*timerKind == TimerKind::kWakeUp) {
    // The wake setting is enabled before a wake-up is armed, so that the timer may wake the PC.
    if (deps_.newerSystem) AllowWakeTimers();
    slot = &wakeUpTimer_;
  }
  slot->reset();
  if (deps_.wakeTimers == nullptr) {
    log_.Write("[Wakeward][CScheduleWnd][CreateTimer] no wake timers on this system");
    return nullptr;
  }
  *slot = std::make_unique<CTeskTimer>(*timerKind, seconds, *deps_.window, *deps_.wakeTimers, deps_.loop->clock(), log_);
  return slot->get();
}

void PowerManager::AllowWakeTimers() {
  if (deps_.wakeSetting == nullptr) return;
  const platform::Result<bool> allowed = deps_.wakeSetting->Read();
  // A failed Read counts as not allowed and leads to AllowForSleep.
  if (allowed && *allowed) return;
  if (deps_.wakeSetting->AllowForSleep()) {
    log_.Write("[Wakeward][CScheduleWnd][CreateTimer] AC wakeup Enable OK! ");
  } else {
    log_.Write("[Wakeward][CScheduleWnd][CreateTimer] AC wakeup Enable Fail! ");
  }
}

void PowerManager::RestoreWakeTimers() {
  // Only a change made through AllowForSleep is undone, so a setting that was already on stays on.
  if (deps_.wakeSetting == nullptr || !deps_.wakeSetting->ChangedBySelf()) return;
  if (deps_.wakeSetting->Restore()) {
    log_.Write("[Wakeward][CScheduleWnd][DoPowerBroadcast] AC wakeup Disable OK! ");
  } else {
    log_.Write("[Wakeward][CScheduleWnd][DoPowerBroadcast] AC wakeup Disable Fail! ");
  }
}

// Replaces any pending action. When the delay is at least the countdown, the timer fires that much
// earlier so that the countdown ends at the requested time: 3605 s with a 60 s countdown gives a
// 3545 s timer. A shorter delay fires at the requested time with no countdown.
void PowerManager::SetSleepTime(std::int32_t category, std::int32_t seconds) {
  log_.Printf("[Wakeward][CScheduleWnd][SetSleepTime] Entry : lCategory = %x", static_cast<unsigned>(category));
  deps_.loop->KillTimer(Key(kCountdownTimerId));
  sleepTimer_.reset();
  actionWaiting_ = false;
  pendingCategory_ = category;
  const auto countDown = static_cast<std::int32_t>(deps_.countDownSec);
  countdown_ = countDown;
  countdownFirst_ = seconds >= countDown;
  CreateTimer(category, countdownFirst_ ? seconds - countDown : seconds);
}

void PowerManager::CancelSleepTime() {
  log_.Write("[Wakeward][CScheduleWnd][CancelSleepTime] Entry");
  DropPendingAction();
}

// pendingCategory_ is kept; WaitWithAction sets the waiting flag right after this, and
// ResumeWaitingAction later performs that same category.
void PowerManager::DropPendingAction() {
  deps_.loop->KillTimer(Key(kCountdownTimerId));
  sleepTimer_.reset();
  actionWaiting_ = false;
  countdownFirst_ = false;
  countdown_ = static_cast<std::int32_t>(deps_.countDownSec);
}

SleepTime PowerManager::GetSleepTime() {
  log_.Printf("[Wakeward][CScheduleWnd][GetSleepTime] Entry : lCategory = %x", static_cast<unsigned>(pendingCategory_));
  SleepTime reply;
  // No sleep timer gives category 0 and 0 seconds.
  if (!sleepTimer_) return reply;
  switch (sleepTimer_->Message()) {
    case TESK_SLEEP_HIBERNATE:
      reply.category = 1;
      break;
    case TESK_SLEEP_LOGOFF:
      reply.category = 2;
      break;
    case TESK_SLEEP_SHUTDOWN:
      reply.category = 3;
      break;
    default:
      reply.category = 0;
      break;
  }
  // The countdown before the action always counts as one minute here.
  reply.seconds = static_cast<std::int32_t>(sleepTimer_->RemainingSeconds() + (countdownFirst_ ? 60 : 0));
  return reply;
}

// An empty result when the hook is missing or reports nothing or 0. secondsAhead is negative for a
// schedule already begun; a schedule at now+100 with a 150 s window gives secondsAhead 100 and
// rightNow true.
NearestSchedule PowerManager::HasScheduleRightNow(std::int64_t windowSeconds) {
  log_.Write("[Wakeward][CScheduleWnd][HasScheduleRightNow] Entry");
  NearestSchedule result;
  const std::optional<std::int64_t> nearest = hooks_.nearestTime ? hooks_.nearestTime() : std::nullopt;
  if (!nearest || *nearest == 0) return result;
  const std::int64_t now = Now();
  result.secondsAhead = *nearest - now;
  result.rightNow = *nearest <= now + windowSeconds;
  return result;
}

// DoPowerBroadcast passes false, refusing the suspend instead of arming for a schedule that is
// right on top. NotifyRemainProc passes true, because its action goes ahead anyway.
bool PowerManager::ArmWakeUpForNextSchedule(bool armNowWhenDue) {
  const NearestSchedule nearest = HasScheduleRightNow(kRefuseWithinSeconds);
  if (nearest.rightNow) {
    if (armNowWhenDue) ArmWakeUp(*nearest.secondsAhead);
    return true;
  }
  if (!nearest.secondsAhead) {
    // Nothing to wake for; an old wake-up would only wake the PC in vain.
    log_.Write("[Wakeward][CScheduleWnd][CreateTimer] no schedule ahead, no wake-up");
    wakeUpTimer_.reset();
    return false;
  }
  ArmWakeUp(*nearest.secondsAhead);
  return false;
}

// A schedule 600 s away gets a wake-up in 480 s. One 100 s away gets the 10 s floor.
void PowerManager::ArmWakeUp(std::int64_t secondsAhead) {
  // A wake-up at a time already past sets no alarm at all: the PC would
  // sleep through the schedule.
  CreateTimer(static_cast<std::int32_t>(TimerKind::kWakeUp),
              std::max(secondsAhead - kWakeAheadSeconds, kEarliestWakeSeconds));
}

void PowerManager::ArmEarliestWakeUp() {
  const std::optional<std::int64_t> nearest = NearestAhead();
  // Passing 0 drives ArmWakeUp to its 10 s floor; this happens while a recording is busy and also
  // when no schedule lies ahead.
  ArmWakeUp(RecordingBusy(Now()) || !nearest ? 0 : *nearest - Now());
}

std::optional<std::int64_t> PowerManager::WakeUpDue() const {
  // The time the firmware alarm copies; nothing once the wake-up has ended or none is armed.
  if (!wakeUpTimer_ || wakeUpTimer_->HasEnded()) return std::nullopt;
  return wakeUpTimer_->DueTime();
}

std::optional<std::int64_t> PowerManager::NearestAhead() const {
  const std::optional<std::int64_t> nearest = hooks_.nearestTime ? hooks_.nearestTime() : std::nullopt;
  if (!nearest || *nearest == 0) return std::nullopt;
  return nearest;
}

bool PowerManager::RecordingBusy(std::int64_t at) const {
  // The first test is against the latest end passed to RecordingRunsUntil. The prepared hook does
  // not depend on at.
  return at < recordingEnd_ || (hooks_.recordingPrepared && hooks_.recordingPrepared());
}

bool PowerManager::ActionMustWait(std::int64_t at) const {
  if (RecordingBusy(at)) return true;
  const std::optional<std::int64_t> nearest = NearestAhead();
  // An action at now+60 waits for a schedule starting at now+200, because 200 <= 60+150.
  return nearest && *nearest <= at + kRefuseWithinSeconds;
}

std::int64_t PowerManager::ActionTime() const {
  // Without a sleep timer the action counts as due now. With a countdown first its length is
  // added: a timer due at T and a 60 s countdown give T+60.
  const std::int64_t fires = sleepTimer_ ? sleepTimer_->DueTime() : Now();
  return fires + (countdownFirst_ ? static_cast<std::int64_t>(deps_.countDownSec) : 0);
}

void PowerManager::WaitWithAction() {
  log_.Printf("[Wakeward][CScheduleWnd][NotifyRemainProc] a recording runs or is due: action %d waits",
              pendingCategory_);
  // The drop must come first, because it clears actionWaiting_.
  DropPendingAction();
  actionWaiting_ = true;
}

void PowerManager::ResumeWaitingAction() {
  // Checked at now plus the countdown, the moment the restarted action would run. The zero-second
  // timer fires at once, and OnTimerMessage starts the countdown because countdownFirst_ is set.
  if (!actionWaiting_ || ActionMustWait(Now() + static_cast<std::int64_t>(deps_.countDownSec))) return;
  log_.Printf("[Wakeward][CScheduleWnd][NotifyRemainProc] nothing due any more: action %d goes ahead",
              pendingCategory_);
  actionWaiting_ = false;
  // Counted down again, so that the clients can tell the user first.
  countdown_ = static_cast<std::int32_t>(deps_.countDownSec);
  countdownFirst_ = true;
  CreateTimer(pendingCategory_, 0);
}

void PowerManager::NotifyRemainProc() {
  log_.Write("[Wakeward][CScheduleWnd][NotifyRemainProc] Entry");
  // The check is repeated here because the countdown has run since the timer fired. Categories
  // outside 0 to 4 skip it, and PerformPending does nothing for them.
  if (pendingCategory_ >= 0 && pendingCategory_ <= 4 && ActionMustWait(Now())) {
    WaitWithAction();
    return;
  }
  log_.Write("[Wakeward][CScheduleWnd][NotifyRemainProc] going to do s3/s4/s5 ...");
  // Before sleep or power-off the wake-up is armed for the next schedule, even one due within 150
  // s.
  if (deps_.newerSystem) (void)ArmWakeUpForNextSchedule(true);
  PerformPending();
  // Cleared after the action, so GetSleepTime and ActionTime no longer add the countdown.
  countdownFirst_ = false;
}

void PowerManager::PerformPending() {
  // 0 suspends, 1 hibernates, 2 logs off the console user, 3 powers off and 4 asks the AP control
  // to close its application.
  switch (pendingCategory_) {
    case 0:
      RunExitWindows(false);
      break;
    case 1:
      RunExitWindows(true);
      break;
    case 2:
      ActiveLogoff();
      break;
    case 3:
      ShutDown();
      break;
    case 4:
      if (hooks_.invokeCloseAP) hooks_.invokeCloseAP();
      break;
    default:
      break;
  }
}

void PowerManager::RunExitWindows(bool hibernate) {
  log_.Write("[Wakeward][CScheduleWnd][RunExitWindows] Entry");
  if (deps_.power == nullptr) return;
  // The action was asked for; the service's own lock must not refuse it.
  (void)deps_.power->HoldSleepBlock(false);
  // Kept in step with the release, so RefreshSleepBlock takes the lock again if it is still
  // wanted.
  blockHeld_ = false;
  platform::Status done;
  if (hibernate) {
    // Only hibernation sets the firmware alarm here; a suspend relies on the wake-up timer itself.
    if (const auto due = WakeUpDue()) ProgramFirmwareAlarm(due, "[Wakeward][CScheduleWnd][RunExitWindows]");
    done = deps_.power->Hibernate();
  } else {
    done = deps_.power->Suspend();
  }
  if (!done) log_.Printf("[Wakeward][CScheduleWnd][RunExitWindows] %s", done.error().message.c_str());
}

void PowerManager::ShutDown() {
  log_.Write("[Wakeward][CScheduleWnd][ShutDown] Entry");
  if (deps_.power == nullptr) return;
  (void)deps_.power->HoldSleepBlock(false);
  blockHeld_ = false;
  // A power-off needs the firmware alarm, since no kernel timer survives it.
  if (const auto due = WakeUpDue()) ProgramFirmwareAlarm(due, "[Wakeward][CScheduleWnd][ShutDown]");
  if (platform::Status done = deps_.power->PowerOff(); !done) {
    log_.Printf("[Wakeward][CScheduleWnd][ShutDown] %s", done.error().message.c_str());
  }
}

void PowerManager::ActiveLogoff() {
  log_.Write("[Wakeward][CScheduleWnd][ActiveLogoff] Entry");
  if (deps_.power == nullptr || deps_.consoleUsers == nullptr) return;
  const std::optional<platform::ConsoleUser> user = deps_.consoleUsers->CurrentConsoleUser();
  // Nobody logged on at the console: nothing to log off.
  if (!user) return;
  if (platform::Status done = deps_.power->LogOff(*user); !done) {
    log_.Printf("[Wakeward][CScheduleWnd][ActiveLogoff] %s", done.error().message.c_str());
  }
}

// Returns kRefuse to deny a suspend query, or to report that a suspend should have been refused,
// and 0 otherwise. Resume events and kOther return 0 at once. A resume caused by the timer
// re-evaluates the block inhibitor. kSuspend on an older system arms nothing.
int PowerManager::DoPowerBroadcast(PowerEvent event) {
  log_.Write("[Wakeward][CScheduleWnd][DoPowerBroadcast] Entry");
  switch (event) {
    case PowerEvent::kQuerySuspend:
      break;
    case PowerEvent::kSuspend:
      if (!deps_.newerSystem) return 0;
      break;
    case PowerEvent::kResumeAutomatic:
    case PowerEvent::kResumeSuspend:
      if (event == PowerEvent::kResumeAutomatic) {
        log_.Write("[Wakeward][CScheduleWnd][DoPowerBroadcast] woken by the timer: staying awake");
        RefreshSleepBlock();
      }
      if (deps_.newerSystem) RestoreWakeTimers();
      return 0;
    case PowerEvent::kOther:
      return 0;
  }
  // This call also re-arms the wake-up for the next schedule. A schedule due within 150 s is
  // refused rather than armed.
  const bool refuse = ArmWakeUpForNextSchedule(false) || RecordingBusy(Now());
  // Only a query takes the block lock; during a suspend it would change nothing.
  if (refuse && event == PowerEvent::kQuerySuspend) RefreshSleepBlock();
  return refuse ? kRefuse : 0;
}

void PowerManager::OnPrepareForSleep(bool start) {
  if (start) {
    // Set first, so the periodic check and RefreshSleepBlock leave the block inhibitor alone while
    // the system goes down.
    sleeping_ = true;
    if (DoPowerBroadcast(PowerEvent::kSuspend) == kRefuse) {
      // Too late to refuse (the block lock was ignored or not yet taken):
      // wake as early as the hardware can.
      log_.Write("[Wakeward][CScheduleWnd][DoPowerBroadcast] suspend with a schedule due");
      ArmEarliestWakeUp();
    }
    // Hibernation looks the same as a suspend here, and the alarm timers do
    // not wake the PC from it.
    ProgramFirmwareAlarm(WakeUpDue(), "[Wakeward][CScheduleWnd][DoPowerBroadcast]");
    // The wake-up timer arms on its own thread; the suspend waits a moment
    // longer so that it is armed before the system sleeps.
    if (deps_.power != nullptr) {
      // The callback kills its own timer to run once. It skips the release when a resume has come
      // meanwhile, because that would drop the lock taken again for the next suspend.
      deps_.loop->SetTimer(Key(kSleepDelayTimerId), kArmingGrace, [this] {
        deps_.loop->KillTimer(Key(kSleepDelayTimerId));
        if (sleeping_) (void)deps_.power->HoldSleepDelay(false);
      });
    }
    return;
  }
  sleeping_ = false;
  // A wake-up due no more than 5 s after now counts as the cause of the resume: a wake-up due at T
  // counts from T-5 on.
  const bool automatic = wakeUpTimer_ && wakeUpTimer_->DueTime() <= Now() + 5;
  DoPowerBroadcast(automatic ? PowerEvent::kResumeAutomatic : PowerEvent::kResumeSuspend);
  if (deps_.power != nullptr) (void)deps_.power->HoldSleepDelay(true);
  CheckSchedules();
}

// A cancelled power-off takes the delay lock back for the next one. Otherwise the alarm gets the
// same 120 s lead and 10 s floor as ArmWakeUp: a schedule 300 s away gives now+180. With no
// schedule ahead, only the service's own alarm is cleared. The lock is released last, so the alarm
// is set before the power-off continues.
void PowerManager::OnPrepareForShutdown(bool start) {
  if (deps_.power == nullptr) return;
  if (!start) {
    log_.Write("[Wakeward][CScheduleWnd][ShutDown] power-off cancelled");
    (void)deps_.power->HoldShutdownDelay(true);
    return;
  }
  log_.Write("[Wakeward][CScheduleWnd][ShutDown] the system powers off or restarts");
  // Only the RTC's own alarm outlasts a power-off.
  const std::optional<std::int64_t> nearest = NearestAhead();
  std::optional<std::int64_t> wake;
  if (nearest) wake = Now() + std::max(*nearest - Now() - kWakeAheadSeconds, kEarliestWakeSeconds);
  ProgramFirmwareAlarm(wake, "[Wakeward][CScheduleWnd][ShutDown]");
  (void)deps_.power->HoldShutdownDelay(false);
}

// Stores the start of the schedule the alarm was set for, so that ClearStaleFirmwareAlarm can tell
// when it stops being the nearest. A failed set keeps the previous record.
void PowerManager::ProgramFirmwareAlarm(std::optional<std::int64_t> at, const char* where) {
  if (deps_.power == nullptr) return;
  if (!at) {
    if (!firmwareAlarm_) return;  // someone else's alarm is left alone
    firmwareAlarm_.reset();
    if (platform::Status cleared = deps_.power->ProgramFirmwareAlarm(std::nullopt); !cleared) {
      log_.Printf("%s %s", where, cleared.error().message.c_str());
    }
    return;
  }
  if (platform::Status set = deps_.power->ProgramFirmwareAlarm(platform::WallTime(std::chrono::seconds(*at)));
      !set) {
    log_.Printf("%s %s", where, set.error().message.c_str());
    return;
  }
  // forSchedule is 0 when no schedule was ahead.
  firmwareAlarm_ = FirmwareAlarm{*at, NearestAhead().value_or(0)};
}

void PowerManager::ClearStaleFirmwareAlarm() {
  if (!firmwareAlarm_) return;
  // It has rung (waking the PC, or nothing while it was on).
  if (firmwareAlarm_->at <= Now()) {
    firmwareAlarm_.reset();
    return;
  }
  const std::optional<std::int64_t> nearest = hooks_.nearestTime ? hooks_.nearestTime() : std::nullopt;
  // Without a monitor (nobody logged on) nothing is known to have changed.
  if (!nearest || *nearest == firmwareAlarm_->forSchedule) return;
  log_.Write("[Wakeward][CScheduleWnd][CreateTimer] the RTC alarm's schedule is gone: alarm cleared");
  ProgramFirmwareAlarm(std::nullopt, "[Wakeward][CScheduleWnd][CreateTimer]");
}

void PowerManager::CheckSchedules() {
  if (sleeping_) return;
  // The block inhibitor is refreshed before the waiting action is reconsidered with the same
  // checks.
  RefreshSleepBlock();
  ClearStaleFirmwareAlarm();
  ResumeWaitingAction();
}

void PowerManager::OnTimerMessage(TimerKind kind) {
  switch (kind) {
    case TimerKind::kWakeUp:
      // The PC is awake; the timer has done its work.
      wakeUpTimer_.reset();
      return;
    case TimerKind::kStartAP:
      return;
    default:
      break;
  }
  // A message of a timer cancelled or replaced after it fired.
  if (!sleepTimer_ || sleepTimer_->Kind() != kind || sleepTimer_->DueTime() > Now()) return;
  // Checked at the moment the action would really run, including any countdown.
  if (ActionMustWait(ActionTime())) {
    WaitWithAction();
    return;
  }
  if (countdownFirst_) {
    log_.Write("[Wakeward][CScheduleWnd][WindowProc] set timer to sleep ...");
    deps_.loop->SetTimer(Key(kCountdownTimerId), kCountdownTick, [this] { OnCountdownTick(); });
  } else {
    log_.Write("[Wakeward][CScheduleWnd][WindowProc] call NotifyRemainProc ..");
    NotifyRemainProc();
  }
}

// With countdown_ at 60, ticks 1 to 59 report 59 down to 1. Tick 60 cancels, which kills this
// window timer and resets countdown_, and then performs the action.
void PowerManager::OnCountdownTick() {
  log_.Write("[Wakeward][CScheduleWnd][OnTimer] Entry");
  --countdown_;
  if (countdown_ > 0) {
    log_.Printf("[Wakeward][CScheduleWnd][OnTimer] Countdow: %d", countdown_);
    if (hooks_.invokeRemainTime) hooks_.invokeRemainTime(pendingCategory_, countdown_);
    return;
  }
  CancelSleepTime();
  NotifyRemainProc();
}

void PowerManager::RecordingRunsUntil(std::int64_t end) {
  // The recording that starts decides what follows it: an earlier action
  // that would come due while it runs gives way (the recording's own
  // action, if any, is set right after this).
  const bool pending = sleepTimer_ && (countdownFirst_ || !sleepTimer_->HasEnded());
  if (actionWaiting_ || (pending && ActionTime() <= end)) {
    log_.Printf("[Wakeward][CScheduleWnd][SetSleepTime] a recording starts: action %d dropped", pendingCategory_);
    DropPendingAction();
  }
  // The longest end is kept, so a shorter recording cannot cut the busy period.
  recordingEnd_ = std::max(recordingEnd_, end);
  RefreshSleepBlock();
}

void PowerManager::RefreshSleepBlock() {
  if (deps_.power == nullptr || sleeping_) return;
  const bool want = ActionMustWait(Now());
  // The system is only called when the wanted state differs. A failed call leaves blockHeld_ as it
  // was, so the next check tries again.
  if (want == blockHeld_) return;
  if (platform::Status held = deps_.power->HoldSleepBlock(want); !held) {
    log_.Printf("[Wakeward][CScheduleWnd][DoPowerBroadcast] %s", held.error().message.c_str());
    return;
  }
  blockHeld_ = want;
  log_.Write(want ? "[Wakeward][CScheduleWnd][DoPowerBroadcast] suspend refused: a recording is due or running"
                  : "[Wakeward][CScheduleWnd][DoPowerBroadcast] suspend allowed again");
}

}  // namespace TESKTV::SERVICE
