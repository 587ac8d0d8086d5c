/*
 * Ties the console user's schedule file to a ScheduleMonitor and forwards schedule events to
 * registered clients. Messages posted through poster_ run WindowProc on the event loop. Reload
 * requests are gathered by a timer and end in LoadScheduleProgram, which finds the console user,
 * builds the path of their file, makes sure it exists and replaces the monitor. Client calls
 * convert boxes to records and pass them to the monitor, posting a reload after each successful
 * change. Controls and watchers carry an optional client uid; MayHear decides who is notified, and
 * a reload drops holders whose uid no longer qualifies.
 */
#include "service/window/CScheduleWnd.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/files/AccountIdentity.h"
#include "platform/paths/UserFolders.h"
#include "service/monitor/ScheduleErrors.h"
#include "service/schedule/ScheduleFile.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
using SCHEDULE::ScheduleMonitor;
using SCHEDULE::ScheduleProgram;

namespace {

// Reads the registry locations from the environment only when the dependencies give none.
platform::RegistryLocations LocationsOf(const CScheduleWnd::Dependencies& deps) {
  return deps.registry ? *deps.registry : platform::RegistryLocations::FromEnvironment();
}

// Falls back to the process-wide log when none is given.
ServiceLog& LogOf(const CScheduleWnd::Dependencies& deps) {
  return deps.log != nullptr ? *deps.log : ServiceLog::Process();
}

// Account names that stand for nobody.
bool IsNoUserName(const std::string& name) { return name.empty() || name == "0" || name == " "; }

}  // namespace

// For the account the service runs as, it asks the platform folder; for anyone else it derives the
// folder from the home directory. An empty home yields an empty string, which LoadScheduleProgram
// treats as "retry later".
std::string LocalAppDataOf(const platform::ConsoleUser& user) {
  if (user.uid == ::geteuid()) {
    if (auto own = platform::LocalAppDataFolder()) return *own;
  }
  if (user.home.empty()) return {};
  return user.home + "/.local/share";
}

// poster_ calls back into this window, so it must stop delivering before the window goes away; the
// destructor closes it first.
CScheduleWnd::CScheduleWnd(Dependencies deps)
    : loop_(*deps.loop),
      consoleUsers_(*deps.consoleUsers),
      log_(LogOf(deps)),
      registry_(LocationsOf(deps)),
      wakeTimers_(deps.wakeTimers),
      is64BitSystem_(deps.is64BitSystem),
      given_(deps),
      settings_(WindowSettings::Read(registry_, log_)),
      poster_(*deps.loop, [this](const PostedMessage& message) { WindowProc(message); }) {}

// Order matters: closing the poster stops new messages, killing the timers stops the reload
// callback that captures this, and only then is the monitor, which posts through poster_,
// destroyed.
CScheduleWnd::~CScheduleWnd() {
  poster_.Close();
  loop_.KillTimers(TimerOwner());
  monitor_.reset();
}

// Floors to whole seconds, so a time before the epoch rounds down rather than toward zero.
std::int64_t CScheduleWnd::Now() const {
  return std::chrono::floor<std::chrono::seconds>(loop_.clock().Wall().time_since_epoch()).count();
}

// Empty until a monitor has been loaded.
std::string CScheduleWnd::SchedulePath() const { return monitor_ ? monitor_->Path() : std::string(); }

// Each failure to find a usable user, folder or account posts a reload and returns true, so
// loading is retried on the loop rather than reported as a failure.
bool CScheduleWnd::LoadScheduleProgram() {
  log_.Write("[Wakeward][CScheduleWnd][LoadScheduleProgram] Entry");
  const std::optional<platform::ConsoleUser> user = consoleUsers_.CurrentConsoleUser();
  if (!user) {
    log_.Write("[Wakeward][CScheduleWnd][LoadScheduleProgram] no user at the console, PostMessage to reload.");
    PostReload();
    return true;
  }
  log_.Printf("[Wakeward][CScheduleWnd][LoadScheduleProgram] console user: uid = %u", static_cast<unsigned>(user->uid));
  const std::string appData = LocalAppDataOf(*user);
  // With home "/home/u" and name "u" for another uid, the path becomes
  // "/home/u/.local/share/Quorvane/u.xml".
  const std::string folder = appData.empty() ? std::string() : appData + "/Quorvane/";
  log_.Write("[Wakeward][CScheduleWnd][GetLogonUserName] Entry");
  const std::string& name = user->name;
  if (IsNoUserName(name) || folder.empty()) {
    log_.Printf(
        "[Wakeward][CScheduleWnd][LoadScheduleProgram] GetLogonUserName fail.PostMessage to reload.  path = %s; "
        "token= 0x%x; szUser= %s",
        folder.c_str(), static_cast<unsigned>(user->uid), name.c_str());
    PostReload();
    return true;
  }
  log_.Printf(
      "[Wakeward][CScheduleWnd][LoadScheduleProgram] GetLogonUserName succeed. path = %s; token= 0x%x; szUser= %s",
      folder.c_str(), static_cast<unsigned>(user->uid), name.c_str());
  const std::string path = folder + name + ".xml";
  // Root touches the user's files as the user, never as itself.
  auto owner = platform::files::AccountToActAs(user->uid);
  // Failing to resolve the account counts like a missing user: the load is retried.
  if (!owner) {
    log_.Printf("[Wakeward][CScheduleWnd][LoadScheduleProgram] %s, PostMessage to reload.",
                owner.error().message.c_str());
    PostReload();
    return true;
  }
  // A failed check is only logged; the monitor is still created on that path.
  if (platform::Status checked = SCHEDULE::CheckScheduleXML(path, *owner); !checked) {
    log_.Printf("[Wakeward][CScheduleWnd][LoadScheduleProgram] CheckScheduleXML: %s", checked.error().message.c_str());
  }
  // The old monitor and user are cleared first, so between here and the new assignment MayHear
  // admits only unknown or root clients.
  monitor_.reset();
  loadedUser_.reset();
  SCHEDULE::MonitorOptions options;
  options.clock = &loop_.clock();
  options.log = &log_;
  options.registry = registry_;
  options.is64BitSystem = is64BitSystem_;
  options.owner = std::move(*owner);
  monitor_ = std::make_unique<ScheduleMonitor>(poster_, path, options);
  monitor_->StartMonitor();
  // loadedUser_ must be set before DropOtherUsersClients, which keeps only clients that match it,
  // are root or carry no uid.
  loadedUser_ = user->uid;
  DropOtherUsersClients();
  OnSchedulesReloaded();
  return true;
}

void CScheduleWnd::PostReload() {
  poster_.Post(PostedMessage{TESK_RELOAD_SCHEDULES, 0, 0, nullptr});
}

void CScheduleWnd::Reload() {
  if (LoadScheduleProgram()) return;
  log_.Write("[Wakeward][CScheduleWnd][WindowProc] LoadScheduleProgram fail");
  if (destroyRequest_) destroyRequest_();
}

void CScheduleWnd::WindowProc(const PostedMessage& message) {
  switch (message.message) {
    case TESK_RELOAD_SCHEDULES: {
      // A second's pause lets a burst of changes end in one reload; the
      // loop goes on serving calls meanwhile.
      const platform::EventLoop::TimerKey key{TimerOwner(), kReloadTimerId};
      // The callback kills its own key before reloading, so each armed timer leads to a single
      // Reload.
      loop_.SetTimer(key, kReloadDelay, [this, key] {
        loop_.KillTimer(key);
        Reload();
      });
      return;
    }
    case TESK_ACTIVE_AP:
      OnActiveAP(message.record);
      return;
    case TESK_ACTIVE_SCHEDULE:
      OnActiveSchedule(message.record);
      return;
    default:
      // Other message numbers are checked for a timer kind; numbers that map to none are ignored.
      if (const auto kind = TimerKindOfMessage(message.message)) OnTimerMessage(*kind);
      return;
  }
}

// On success *nErr is 0; when the box cannot be converted, false is returned and *nErr is left
// untouched.
bool CScheduleWnd::AddScheduleProgram2(const SCHEDULE_PROGRAM_BOX* box, std::int32_t* nErr) {
  log_.Write("[Wakeward][CScheduleWnd][AddScheduleProgram2] Entry");
  if (!monitor_ || box == nullptr || nErr == nullptr) return false;
  auto record = ScheduleProgram::FromBox(*box);
  if (!record) {
    log_.Printf("[Wakeward][CScheduleWnd][AddScheduleProgram2] %s", record.error().message.c_str());
    return false;
  }
  *nErr = SCHEDULE::ErrorNumber(monitor_->AddSchedule(&*record));
  if (*nErr != 0) {
    log_.Printf("[Wakeward][CScheduleWnd][AddScheduleProgram2] Err = 0x%X", static_cast<unsigned>(*nErr));
    return false;
  }
  // A successful change is followed by a delayed reload, which rebuilds the monitor from the file.
  PostReload();
  return true;
}

// Asks only whether the record could be added, so no reload is posted.
bool CScheduleWnd::CheckAddScheduleProgram(const SCHEDULE_PROGRAM_BOX* box, std::int32_t* nErr) {
  log_.Write("[Wakeward][CScheduleWnd][CheckAddScheduleProgram] Entry");
  if (!monitor_ || box == nullptr || nErr == nullptr) return false;
  auto record = ScheduleProgram::FromBox(*box);
  if (!record) {
    log_.Printf("[Wakeward][CScheduleWnd][CheckAddScheduleProgram] %s", record.error().message.c_str());
    return false;
  }
  *nErr = SCHEDULE::ErrorNumber(monitor_->CheckAddSchedule(&*record));
  return *nErr == 0;
}

bool CScheduleWnd::UpdateScheduleProgram2(const SCHEDULE_PROGRAM_BOX* box, bool updateFile, std::int32_t* nErr) {
  log_.Write("[Wakeward][CScheduleWnd][UpdateScheduleProgram2] Entry");
  if (!monitor_ || box == nullptr || nErr == nullptr) return false;
  auto record = ScheduleProgram::FromBox(*box);
  if (!record) {
    log_.Printf("[Wakeward][CScheduleWnd][UpdateScheduleProgram2] %s", record.error().message.c_str());
    return false;
  }
  *nErr = SCHEDULE::ErrorNumber(monitor_->UpdateSchedule(&*record, updateFile));
  if (*nErr != 0) return false;
  PostReload();
  return true;
}

bool CScheduleWnd::ModifyScheduleStatus(const SCHEDULE_PROGRAM_BOX* box, bool updateFile, std::int32_t* nErr) {
  log_.Write("[Wakeward][CScheduleWnd][ModifyScheduleStatus] Entry");
  if (!monitor_ || box == nullptr || nErr == nullptr) return false;
  auto record = ScheduleProgram::FromBox(*box);
  if (!record) {
    log_.Printf("[Wakeward][CScheduleWnd][ModifyScheduleStatus] %s", record.error().message.c_str());
    return false;
  }
  *nErr = SCHEDULE::ErrorNumber(monitor_->ModifyStatus(&*record, updateFile));
  if (*nErr != 0) return false;
  PostReload();
  return true;
}

bool CScheduleWnd::RemoveScheduleProgram(std::string_view id) {
  log_.Write("[Wakeward][CScheduleWnd][RemoveScheduleProgram] Entry");
  if (!monitor_) return false;
  // RemoveSchedule gives no error number, only success or failure.
  if (!monitor_->RemoveSchedule(id)) return false;
  PostReload();
  return true;
}

bool CScheduleWnd::GetScheduleProgram2(std::string_view id, SCHEDULE_PROGRAM_BOX* box) {
  log_.Write("[Wakeward][CScheduleWnd][GetScheduleProgram2] Entry");
  if (!monitor_ || box == nullptr) return false;
  auto record = monitor_->FindSchedule(id);
  if (!record) return false;
  *box = (*record)->ToBox();
  return true;
}

// One slot per requested id, in the same order; unknown ids, or having no monitor, leave the slot
// empty.
std::vector<std::optional<SCHEDULE_PROGRAM_BOX>> CScheduleWnd::GetSchedulePrograms2(
    const std::vector<std::string>& ids) {
  log_.Write("[Wakeward][CScheduleWnd][GetSchedulePrograms2] Entry");
  std::vector<std::optional<SCHEDULE_PROGRAM_BOX>> boxes(ids.size());
  if (!monitor_) return boxes;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (auto record = monitor_->FindSchedule(ids[i])) boxes[i] = (*record)->ToBox();
  }
  return boxes;
}

// The index counts visible records only, matching GetScheduleProgramNum; negative indices are
// refused before the cast.
bool CScheduleWnd::GetScheduleProgram2(std::int32_t index, SCHEDULE_PROGRAM_BOX* box) {
  log_.Write("[Wakeward][CScheduleWnd][GetScheduleProgram2] Entry2");
  if (!monitor_ || box == nullptr || index < 0) return false;
  auto record = monitor_->VisibleAt(static_cast<std::size_t>(index));
  if (!record) return false;
  *box = (*record)->ToBox();
  return true;
}

std::int32_t CScheduleWnd::GetScheduleProgramNum() {
  log_.Write("[Wakeward][CScheduleWnd][GetScheduleProgramNum] Entry");
  if (!monitor_) return 0;
  return static_cast<std::int32_t>(monitor_->VisibleCount());
}

bool CScheduleWnd::DelAnotherAPTimeConflictSp() {
  log_.Write("[Wakeward][CScheduleWnd][DelAnotherAPTimeConflictSp] Entry");
  if (!monitor_) return false;
  return monitor_->DelAnotherAPTimeConflictSp();
}

bool CScheduleWnd::SetWakeUpSchedule(std::int32_t seconds) {
  log_.Write("[Wakeward][CScheduleWnd][SetWakeUpSchedule] Entry");
  if (!monitor_) return false;
  return monitor_->SetWakeUpSchedule(seconds);
}

bool CScheduleWnd::SetCtrlInterface(ControlRole role, std::shared_ptr<IScheduleProgram> control,
                                   std::optional<uid_t> clientUid) {
  log_.Write(role == ControlRole::kAP ? "[Wakeward][CScheduleWnd][SetCtrlInterface] Entry: AP"
                                      : "[Wakeward][CScheduleWnd][SetCtrlInterface] Entry: Quick");
  if (!control) return false;
  // Replaces whatever held the role before; the earlier holder's pointer is released here.
  Held(role) = HeldControl{std::move(control), clientUid};
  return true;
}

void CScheduleWnd::ReleaseCtrlInterface(ControlRole role, const IScheduleProgram* holder) {
  log_.Write(role == ControlRole::kAP ? "[Wakeward][CScheduleWnd][ReleaseCtrlInterface] Entry - AP"
                                      : "[Wakeward][CScheduleWnd][ReleaseCtrlInterface] Entry - Quick");
  HeldControl& held = Held(role);
  // Clears only when the caller is the current holder, so a late release from a replaced client
  // cannot remove its successor.
  if (held.control.get() == holder) held = HeldControl{};
}

std::shared_ptr<IScheduleProgram> CScheduleWnd::Control(ControlRole role) const {
  return role == ControlRole::kAP ? apControl_.control : quickControl_.control;
}

bool CScheduleWnd::MayHear(const std::optional<uid_t>& clientUid) const {
  // No uid or uid 0 always hears; any other uid must equal the loaded user, so before the first
  // load only those two cases hear.
  return !clientUid || *clientUid == 0 || (loadedUser_ && *clientUid == *loadedUser_);
}

std::shared_ptr<IScheduleProgram> CScheduleWnd::Reachable(const HeldControl& held) const {
  return MayHear(held.clientUid) ? held.control : nullptr;
}

bool CScheduleWnd::HasHearingWatcher() const {
  return std::any_of(watchers_.begin(), watchers_.end(),
                     [this](const auto& entry) { return MayHear(entry.second.clientUid); });
}

void CScheduleWnd::AddWatcher(const std::string& name, std::shared_ptr<ScheduleProgramEventSink> sink,
                              std::optional<uid_t> clientUid) {
  // A sink registered under an existing name replaces the earlier one; a null sink is ignored.
  if (sink) watchers_[name] = Watcher{std::move(sink), clientUid};
}

void CScheduleWnd::RemoveWatcher(const std::string& name) { watchers_.erase(name); }

void CScheduleWnd::ToWatchers(const std::function<void(ScheduleProgramEventSink&)>& deliver) {
  // A copy: delivering may end a watcher.
  const auto watchers = watchers_;
  for (const auto& [name, watcher] : watchers) {
    // Filtered by the current loadedUser_ at delivery time, not at registration.
    if (MayHear(watcher.clientUid)) deliver(*watcher.sink);
  }
}

void CScheduleWnd::DropOtherUsersClients() {
  for (const ControlRole role : {ControlRole::kAP, ControlRole::kQuick}) {
    HeldControl& held = Held(role);
    if (held.control && !MayHear(held.clientUid)) {
      // Dereferencing is sound here: MayHear is true when the uid is absent, so a dropped holder
      // always has one.
      log_.Printf("[Wakeward][CScheduleWnd][LoadScheduleProgram] %s control of uid %u dropped",
                  role == ControlRole::kAP ? "AP" : "Quick", static_cast<unsigned>(*held.clientUid));
      held = HeldControl{};
    }
  }
  // Watchers are pruned by the same rule as the two controls.
  std::erase_if(watchers_, [this](const auto& entry) { return !MayHear(entry.second.clientUid); });
}

void CScheduleWnd::SetBeginAP(std::string path) {
  log_.Printf("[Wakeward][CScheduleWnd][SetBeginAP] Entry: AP=%s", path.c_str());
  beginAP_ = std::move(path);
}

void CScheduleWnd::StopSchedule() {
  log_.Write("[Wakeward][CScheduleWnd][StopSchedule] Entry");
  // A copy: the control's client may release it meanwhile.
  if (const auto control = Reachable(apControl_)) control->StopSchedule();
  ToWatchers([](ScheduleProgramEventSink& sink) { sink.OnStopSchedule(); });
}

void CScheduleWnd::ActiveScheduleProgram(const ScheduleProgram& record) {
  log_.Write("[Wakeward][CScheduleWnd][ActiveScheduleProgram] Entry");
  const SCHEDULE_PROGRAM_BOX box = record.ToBox();
  // Activation goes to both the AP and Quick controls, then to the watchers.
  if (const auto control = Reachable(apControl_)) control->ActiveSchedule2(box);
  if (const auto control = Reachable(quickControl_)) control->ActiveSchedule2(box);
  ToWatchers([&box](ScheduleProgramEventSink& sink) { sink.OnActiveSchedule2(box); });
}

void CScheduleWnd::InvokeCloseAPOnControl() {
  // Closing is sent to the AP control only, besides the watchers.
  if (const auto control = Reachable(apControl_)) control->InVokeCloseAP();
  ToWatchers([](ScheduleProgramEventSink& sink) { sink.OnInvokeCloseAP(); });
}

void CScheduleWnd::InvokeRemainTimeOnControl(std::int32_t category, std::int32_t seconds) {
  // Remaining time goes to the Quick control only, besides the watchers.
  if (const auto control = Reachable(quickControl_)) control->InVokeRemainTime(category, seconds);
  ToWatchers([&](ScheduleProgramEventSink& sink) { sink.OnInVokeRemainTime(category, seconds); });
}

}  // namespace TESKTV::SERVICE
