// The window's handling of the monitor's and the timers' messages: the
// recording sequence (switch the box on, tune it, start the recording
// program) and the after-record power actions, carried out by
// RecordingSequence and PowerManager on the window's thread.

#include <optional>

#include "common/settings/SettingsStore.h"
#include "platform/capture/CaptureApi.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/ComPtr.h"
#include "platform/session/ConsoleLauncher.h"
#include "platform/session/SessionMessage.h"
#include "service/box/BoxControl.h"
#include "service/power/AwakeFallbackWakeTimers.h"
#include "service/power/LogindPowerSystem.h"
#include "service/power/PowerManager.h"
#include "service/recording/RecordingSequence.h"
#include "service/window/CScheduleWnd.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
using SCHEDULE::ScheduleProgram;

// Builds, in member order, what the window's recording sequence and power management need, and
// serves RecordingSequence as its window. Each of the messenger, launcher, wake timers, power
// system and wake setting comes from the window's dependencies, or is made here when that one is
// null. The window's handlers for active-record, reload and timer messages forward to the sequence
// or to the PowerManager. The sequence calls back through the RecordingWindow overrides into the
// window's schedule operations and controls, and the manager reaches the monitor and the controls
// through hooks. Each owned object is declared before whatever takes a reference to it, and the
// manager, made last, is started in the constructor.
struct CScheduleWnd::Recording final : RecordingWindow {
  explicit Recording(CScheduleWnd& owner)
      : window(owner),
        ownMessenger(owner.given_.messenger == nullptr ? std::make_unique<platform::NotificationMessenger>() : nullptr),
        box(owner.loop_.clock(), owner.log_, owner.consoleUsers_,
            owner.given_.messenger != nullptr ? *owner.given_.messenger : *ownMessenger,
            quorvane::SettingsStore(owner.registry_)),
        ownLauncher(owner.given_.launcher == nullptr ? std::make_unique<platform::ConsoleSessionLauncher>() : nullptr),
        ownWakeTimers(owner.wakeTimers_ == nullptr ? std::make_unique<ServiceWakeTimers>(owner.log_) : nullptr),
        givenWakeTimers(owner.wakeTimers_ != nullptr
                            ? std::make_unique<AwakeFallbackWakeTimers>(*owner.wakeTimers_, owner.log_)
                            : nullptr),
        ownPower(owner.given_.power == nullptr ? std::make_unique<LogindPowerSystem>(owner.loop_) : nullptr),
        ownWakeSetting(owner.given_.wakeSetting == nullptr ? std::make_unique<RtcWakeSetting>() : nullptr),
        sequence(*this, owner.loop_.clock(), owner.log_, owner.registry_, owner.consoleUsers_,
                 owner.given_.launcher != nullptr ? *owner.given_.launcher : *ownLauncher),
        manager(ManagerDependencies(owner), ManagerHooks(owner)) {
    // The box state starts from the window's box settings, and each InitializeBox hands this state
    // to the box control.
    boxState.settings = owner.settings_.box;
    // ownPower exists only when no power system was given. A failed logind connection is logged
    // here, once, and Power() then gives the manager no power system.
    if (ownPower && !ownPower->Connected()) {
      owner.log_.Printf("[Wakeward][CScheduleWnd][DoPowerBroadcast] %s", ownPower->ConnectError().c_str());
    }
    // Started only after every member is built, because the manager's hooks reach the sequence and
    // the window's monitor.
    manager.Start();
  }

  // Without logind there is nothing to ask; that is logged once.
  PowerSystem* Power(CScheduleWnd& owner) {
    // A given power system is used as it is, connected or not; the own one is used only while it
    // is connected, otherwise the result is null.
    if (owner.given_.power != nullptr) return owner.given_.power;
    return ownPower->Connected() ? ownPower.get() : nullptr;
  }

  PowerManager::Dependencies ManagerDependencies(CScheduleWnd& owner) {
    PowerManager::Dependencies deps;
    deps.loop = &owner.loop_;
    deps.window = &owner.poster_;
    deps.timerOwner = owner.TimerOwner();
    deps.log = &owner.log_;
    // Exactly one of the two factories exists: the service's own when the window was given none,
    // otherwise the given one wrapped in AwakeFallbackWakeTimers.
    deps.wakeTimers = ownWakeTimers ? static_cast<platform::WakeTimerFactory*>(ownWakeTimers.get())
                                    : static_cast<platform::WakeTimerFactory*>(givenWakeTimers.get());
    deps.power = Power(owner);
    deps.wakeSetting = owner.given_.wakeSetting != nullptr ? owner.given_.wakeSetting : ownWakeSetting.get();
    deps.consoleUsers = &owner.consoleUsers_;
    deps.countDownSec = owner.settings_.countDownSec;
    return deps;
  }

  PowerManager::Hooks ManagerHooks(CScheduleWnd& owner) {
    PowerManager::Hooks hooks;
    // Made before the manager (member order), so the sequence is there.
    hooks.recordingPrepared = [this] {
      // A preparation whose time has lapsed is expired first, so it does not count as prepared.
      sequence.ExpireLapsedPreparation();
      return sequence.Preparing();
    };
    // Without a monitor there is no nearest time.
    hooks.nearestTime = [&owner]() -> std::optional<std::int64_t> {
      if (!owner.monitor_) return std::nullopt;
      return owner.monitor_->NearestTime();
    };
    hooks.invokeRemainTime = [&owner](std::int32_t category, std::int32_t seconds) {
      owner.InvokeRemainTimeOnControl(category, seconds);
    };
    hooks.invokeCloseAP = [&owner] { owner.InvokeCloseAPOnControl(); };
    return hooks;
  }

  // RecordingWindow
  bool InitializeBox(const ScheduleProgram& record) override {
    // Cleared first, so the result reflects only this call's box initialization.
    boxState.deviceOccupied = false;
    box.InitializeBox(boxState, record.GetInSource(), record.GetMajorCh(), record.GetMinorCh(), record.GetDeviceNum());
    return boxState.deviceOccupied;
  }
  bool StoreRecord(const ScheduleProgram& record) override {
    // The record goes back through the window's own update with updateFile set, so a successful
    // change also posts the reload; the error code is discarded.
    const SCHEDULE_PROGRAM_BOX stored = record.ToBox();
    std::int32_t nErr = 0;
    return window.UpdateScheduleProgram2(&stored, true, &nErr);
  }
  std::optional<bool> IsDeviceOccupied(int devicenum) override {
    platform::CaptureDeviceFinder finder;
    // A failure to select the device, or to create or initialise the capture API, gives no answer;
    // the finder is given devicenum plus one.
    if (platform::Failed(finder.Select(devicenum + 1))) return std::nullopt;
    platform::ComPtr<platform::ITeskUSBHDAPI> api;
    if (platform::Failed(platform::CreateCaptureApi(finder.Filter(), api.Put()))) return std::nullopt;
    if (platform::Failed(api->Init(finder.Filter()))) return std::nullopt;
    std::int32_t occupied = 0;
    // Once the API is up, a failed occupancy query reports the device as free.
    if (platform::Failed(api->IsDeviceOccupied(&occupied))) return false;
    return occupied != 0;
  }
  // A watcher hears the record event as the "AP" control would.
  bool HasApControl() const override {
    return window.Reachable(window.apControl_) != nullptr || window.HasHearingWatcher();
  }
  void ActiveScheduleProgram(const ScheduleProgram& record) override { window.ActiveScheduleProgram(record); }
  void StartWaitTimer() override {
    // The timer is keyed by the window's owner value and its id, so KillWaitTimer and OnTimer's
    // default branch address the same timer; a firing after 1000 ms reaches the sequence through
    // OnTimer.
    window.loop_.SetTimer(platform::EventLoop::TimerKey{window.TimerOwner(), kWaitForRecordTimerId},
                          std::chrono::milliseconds(1000), [this] { window.OnTimer(kWaitForRecordTimerId); });
  }
  void KillWaitTimer() override {
    window.loop_.KillTimer(platform::EventLoop::TimerKey{window.TimerOwner(), kWaitForRecordTimerId});
  }
  void SetSleepTime(std::int32_t category, std::int32_t seconds) override { manager.SetSleepTime(category, seconds); }
  // The manager learns when the recording that just started ends.
  void RecordingStarted(std::int64_t end) override { manager.RecordingRunsUntil(end); }

  CScheduleWnd& window;
  std::unique_ptr<platform::NotificationMessenger> ownMessenger;
  BoxControl box;
  BoxWindowState boxState;
  std::unique_ptr<platform::ConsoleSessionLauncher> ownLauncher;
  std::unique_ptr<ServiceWakeTimers> ownWakeTimers;
  std::unique_ptr<AwakeFallbackWakeTimers> givenWakeTimers;
  std::unique_ptr<LogindPowerSystem> ownPower;
  std::unique_ptr<RtcWakeSetting> ownWakeSetting;
  RecordingSequence sequence;
  PowerManager manager;
};

// Defined here, where Recording is complete, so the header can hold a unique_ptr to the incomplete
// type.
void CScheduleWnd::RecordingDeleter::operator()(Recording* recording) const { delete recording; }

std::unique_ptr<CScheduleWnd::Recording, CScheduleWnd::RecordingDeleter> CScheduleWnd::MakeRecording() {
  // Called from the initializer of recording_, the window's last member, so every member the
  // constructor reads is already built.
  return std::unique_ptr<Recording, RecordingDeleter>(new Recording(*this));
}

PowerManager& CScheduleWnd::Power() { return recording_->manager; }

void CScheduleWnd::OnActiveAP(const std::shared_ptr<const SCHEDULE::ScheduleProgram>& record) {
  // A null record is ignored silently, unlike in OnActiveSchedule, which logs it.
  if (!record) return;
  recording_->sequence.OnActiveAP(*record);
}

void CScheduleWnd::OnActiveSchedule(const std::shared_ptr<const SCHEDULE::ScheduleProgram>& record) {
  if (!record) {
    log_.Write("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_SCHEDULE: event");
    return;
  }
  recording_->sequence.OnActiveSchedule(*record);
}

void CScheduleWnd::OnTimerMessage(TimerKind kind) { recording_->manager.OnTimerMessage(kind); }

void CScheduleWnd::OnSchedulesReloaded() {
  RecordingSequence& sequence = recording_->sequence;
  // Only a recording being prepared needs its schedule rechecked, and it is looked up by its id in
  // the new monitor. With no monitor, or when the id is gone, the default ScheduleRecord's get()
  // is passed, so the sequence hears of the change either way.
  if (sequence.Preparing()) {
    SCHEDULE::ScheduleRecord current;
    if (monitor_) {
      if (auto found = monitor_->FindSchedule(sequence.PreparedId())) current = *found;
    }
    sequence.OnScheduleChanged(current.get());
  }
  // The power manager rechecks the schedules after every reload, whether or not a recording was
  // being prepared.
  recording_->manager.CheckSchedules();
}

void CScheduleWnd::OnTimer(std::uint64_t id) {
  // The wait timer goes to the sequence and the countdown tick to the power manager.
  switch (id) {
    case kWaitForRecordTimerId:
      recording_->sequence.OnWaitTimer();
      return;
    case kCountdownTimerId:
      recording_->manager.OnCountdownTick();
      return;
    default:
      // An unknown id is logged and its timer is killed.
      log_.Write("[Wakeward][CScheduleWnd][OnTimer] Entry");
      loop_.KillTimer(quorvane::platform::EventLoop::TimerKey{TimerOwner(), id});
      return;
  }
}

}  // namespace TESKTV::SERVICE
