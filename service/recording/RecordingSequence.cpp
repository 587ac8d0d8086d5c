/*
 * Carries one recording on the single box from the monitor's messages to the launched recording
 * program. OnActiveAP prepares the box for a due schedule, works out the start and length, and
 * stores the started status. It then launches at once, waits on window timer 4 (OnWaitTimer), or,
 * when the device was reported occupied, leaves the decision to OnActiveSchedule. StartToRec
 * launches the program in the console user's session, passes the recording's end to the window and
 * sets the after-record action. preparing_, preparedId_ and preparedStart_ describe the one
 * preparation in progress, which OnScheduleChanged and ExpireLapsedPreparation abandon.
 */
#include "service/recording/RecordingSequence.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "common/settings/SettingsStore.h"
#include "platform/base/Utf16.h"
#include "platform/debug/DebugOutput.h"
#include "service/monitor/ScheduleOccurrence.h"
#include "service/recording/RecordingCommandLine.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
using SCHEDULE::ScheduleProgram;

namespace {

constexpr char kQuorvaneKeyPath[] = "SOFTWARE\\Quorvane";
// Record status values stored with a schedule.
constexpr std::int32_t kStatusStarted = 1;
constexpr std::int32_t kStatusSkipped = 2;
// A repeat of TESK_ACTIVE_SCHEDULE comes within the monitor's 30-second
// window of the same start.
constexpr std::int64_t kRepeatWindowSeconds = 60;
// The monitor posts TESK_ACTIVE_SCHEDULE only in the 30 seconds after a
// start; a start still undecided after that will not be decided.
constexpr std::int64_t kDueNowSeconds = 30;

}  // namespace

RecordingSequence::RecordingSequence(RecordingWindow& window, platform::Clock& clock, ServiceLog& log,
                                     platform::RegistryLocations registry,
                                     const platform::ConsoleUserProvider& consoleUsers,
                                     platform::ProgramLauncher& launcher)
    : window_(window),
      clock_(clock),
      log_(log),
      registry_(std::move(registry)),
      consoleUsers_(consoleUsers),
      launcher_(launcher) {}

std::int64_t RecordingSequence::Now() const {
  return std::chrono::floor<std::chrono::seconds>(clock_.Wall().time_since_epoch()).count();
}

void RecordingSequence::OnActiveAP(const ScheduleProgram& record) {
  ExpireLapsedPreparation();
  // During a preparation, repeats of the prepared schedule are ignored and other schedules are
  // reported skipped; the wake-up-only entry is never reported.
  if (preparing_) {
    // The monitor repeats the prepared schedule's message; another
    // schedule due now (on another device) cannot have the one box.
    if (record.GetID() != preparedId_ && record.GetID() != SCHEDULE::kWakeUpOnlyId) ReportSkipped(record, "the box is being prepared");
    return;
  }
  if (SCHEDULE::NextOccurrence(record, Now(), 1) < recordingUntil_ && record.GetID() != SCHEDULE::kWakeUpOnlyId) {
    // One box: a schedule that starts before the running recording ends
    // would change the channel being recorded. It is reported skipped.
    ReportSkipped(record, "the box records");
    return;
  }
  preparing_ = true;
  preparedId_ = record.GetID();
  preparedStart_ = SCHEDULE::NextOccurrence(record, Now(), 1);
  // Box control is timed on the monotonic clock, so that a wall-clock change cannot distort the
  // span.
  const platform::MonoTime t0 = clock_.Mono();

  // A true return marks the device occupied, which hands the start to OnActiveSchedule.
  if (window_.InitializeBox(record)) deviceOccupied_ = true;
  log_.Printf("[Wakeward][CScheduleWnd][WindowProc] InitializeBox: %d %d %d %d", record.GetInSource(),
              std::atoi(record.GetMajorCh().c_str()), std::atoi(record.GetMinorCh().c_str()), record.GetDeviceNum());

  const std::int64_t d = std::chrono::floor<std::chrono::seconds>(clock_.Mono() - t0).count();
  log_.Printf("[Wakeward][CScheduleWnd][WindowProc] TimeSpan: %d", static_cast<int>(d));

  const std::int64_t full = static_cast<std::int64_t>(record.GetTimeLen()) * 60;
  // The recording starts at the schedule's start, however early in its last
  // minute the preparation began; box control that overran the start eats
  // into the recording, which still ends when the schedule does.
  const std::int64_t start = preparedStart_ > 0 ? preparedStart_ : Now() + 60 - d;
  const std::int64_t startAt = std::max(start, Now());
  // A 30-minute schedule starting at S, with box control done at S+20, gives startAt S+20 and a
  // limit of 1780 s; the limit never drops below 1 s.
  limit_ = std::max<std::int64_t>(1, start + full - startAt);

  const RecordingCommandLine built = BuildRecordingCommandLine(record, limit_);
  if (built.descriptionShortened || built.argumentsDropped) {
    log_.Printf("[Wakeward][CScheduleWnd][WindowProc] command line cut to %zu characters",
                platform::Utf16Length(built.text));
  }
  log_.Printf("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_AP: %s %s", record.GetAPPath().c_str(),
              built.text.c_str());

  ScheduleProgram started = record.Clone();
  started.SetRecordStatus(kStatusStarted);
  if (!window_.StoreRecord(started)) {
    log_.Write("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_AP: status not stored");
  }

  // Kept for StartToRec, which may run later from the wait timer or from OnActiveSchedule.
  commandLine_ = built.text;
  eAction_ = record.GetEAction();
  timelen_ = record.GetTimeLen();
  recordStart_ = startAt;

  if (deviceOccupied_) return;  // TESK_ACTIVE_SCHEDULE decides
  if (recordStart_ > Now()) {
    waitingForStart_ = true;
    window_.StartWaitTimer();
  } else {
    StartToRec();
  }
}

void RecordingSequence::ReportSkipped(const ScheduleProgram& record, const char* why) {
  // Each start is reported once, however often the monitor repeats it.
  const std::int64_t start = SCHEDULE::NextOccurrence(record, Now(), 1);
  // Past 256 entries the set is emptied, after which a repeated start may be reported once more.
  if (reportedSkips_.size() > 256) reportedSkips_.clear();
  if (!reportedSkips_.insert({record.GetID(), start}).second) return;
  log_.Printf("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_AP: %s skipped (%s)", record.GetID().c_str(), why);
  ScheduleProgram skipped = record.Clone();
  skipped.SetRecordStatus(kStatusSkipped);
  if (!window_.StoreRecord(skipped)) {
    log_.Write("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_AP: status not stored");
  }
}

void RecordingSequence::OnWaitTimer() {
  log_.Write("[Wakeward][CScheduleWnd][OnTimer] Entry");
  log_.Write("[Wakeward][CScheduleWnd][OnTimer] Wait for Rec");
  // The timer keeps ticking until the start is reached; then it is stopped and the program
  // launched.
  if (recordStart_ > Now()) return;
  waitingForStart_ = false;
  window_.KillWaitTimer();
  StartToRec();
}

void RecordingSequence::OnActiveSchedule(const ScheduleProgram& record) {
  log_.Write("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_SCHEDULE: event");
  // A skipped status ends the matching preparation and nothing else.
  if (record.GetRecordStatus() == kStatusSkipped) {
    if (preparing_ && record.GetID() == preparedId_) AbandonPreparation("marked skipped");
    return;
  }

  if (deviceOccupied_) {
    const std::optional<bool> occupied = window_.IsDeviceOccupied(record.GetDeviceNum());
    // No answer yet: the flags stay, so the next repeat of the message asks again.
    if (!occupied) return;
    if (*occupied) {
      ScheduleProgram skipped = record.Clone();
      skipped.SetRecordStatus(kStatusSkipped);
      if (!window_.StoreRecord(skipped)) {
        log_.Write("[Wakeward][CScheduleWnd][WindowProc] TESK_ACTIVE_SCHEDULE: status not stored");
      }
      deviceOccupied_ = false;
      preparing_ = false;
      return;
    }
    deviceOccupied_ = false;
    StartToRec();
    preparing_ = false;
  } else {
    preparing_ = false;
  }

  if (!window_.HasApControl() || record.GetID() == SCHEDULE::kWakeUpOnlyId) return;
  const std::int64_t now = Now();
  // The AP control is asked at most once per id within 60 s.
  if (record.GetID() == lastActivatedId_ && now - lastActivatedAt_ < kRepeatWindowSeconds) return;
  lastActivatedId_ = record.GetID();
  lastActivatedAt_ = now;
  window_.ActiveScheduleProgram(record);
}

// current is the schedule's stored state, or null when deleted; a different next start counts as
// moved.
void RecordingSequence::OnScheduleChanged(const ScheduleProgram* current) {
  if (!preparing_) return;
  const char* why = nullptr;
  if (current == nullptr) {
    why = "deleted";
  } else if (current->GetEnable() == 0) {
    why = "disabled";
  } else if (current->GetRecordStatus() == kStatusSkipped) {
    why = "marked skipped";
  } else if (SCHEDULE::NextOccurrence(*current, Now(), 1) != preparedStart_) {
    why = "moved";
  }
  if (why != nullptr) AbandonPreparation(why);
}

void RecordingSequence::ExpireLapsedPreparation() {
  // A pending start is decided by window timer 4 alone.
  if (!preparing_ || waitingForStart_ || Now() < preparedStart_ + kDueNowSeconds) return;
  AbandonPreparation("not started at its time");
}

// recordingUntil_ is left alone, so a recording already launched still keeps later schedules off
// the box.
void RecordingSequence::AbandonPreparation(const char* why) {
  log_.Printf("[Wakeward][CScheduleWnd][WindowProc] preparation of %s ends: %s", preparedId_.c_str(), why);
  if (waitingForStart_) {
    waitingForStart_ = false;
    window_.KillWaitTimer();
  }
  preparing_ = false;
  deviceOccupied_ = false;
}

std::string RecordingSequence::RecordingProgramPath() const {
  const quorvane::SettingsStore store(registry_);
  std::optional<std::string> folder = store.ReadString(platform::Hive::LocalMachine, kQuorvaneKeyPath, "AppPath");
  // As UTF-16 with its terminator the folder must fit kAppPathBufferBytes; 10 code units need 22
  // bytes.
  if (folder && (platform::Utf16Length(*folder) + 1) * 2 > kAppPathBufferBytes) {
    log_.Write("[Wakeward][CScheduleWnd][WindowProc] AppPath too long");
    folder.reset();
  }
  if (!folder || folder->empty()) folder = "AppPath";
  // A separator is added so that the program name forms a path under the folder.
  if (folder->back() != '/') folder->push_back('/');
  return *folder + kRecordingProgram;
}

bool RecordingSequence::LaunchInConsoleSession(const std::string& program, bool maximised,
                                               const std::string& commandLine) {
  // False for an empty program, no console user, a user without a name or a failed launch; each
  // failure is written to the debug output.
  if (program.empty()) return false;
  const std::optional<platform::ConsoleUser> user = consoleUsers_.CurrentConsoleUser();
  if (!user) {
    platform::DebugOutput("WTSGetActiveConsoleSessionId fail\n");
    return false;
  }
  if (user->name.empty()) {
    platform::DebugPrintf("WTSQueryUserToken fail, 0x%X\n", static_cast<unsigned>(user->uid));
    return false;
  }
  platform::LaunchRequest request;
  request.program = program;
  request.args = {commandLine};
  request.maximised = maximised;
  if (platform::Status started = launcher_.Launch(*user, request); !started) {
    platform::DebugPrintf("CreateProcessAsUser fail, 0x%X\n", 1u);
    platform::DebugOutput(started.error().message + "\n");
    log_.Printf("[Wakeward][CScheduleWnd][StartToRec] %s", started.error().message.c_str());
    return false;
  }
  return true;
}

void RecordingSequence::StartToRec() {
  log_.Write("[Wakeward][CScheduleWnd][StartToRec]");
  const std::string program = RecordingProgramPath();
  log_.Printf("[Wakeward][CScheduleWnd][WindowProc] Test AP: %s", program.c_str());
  (void)LaunchInConsoleSession(program, false, commandLine_);
  // Set from the moment of the launch, whatever it returned; later schedules that start before
  // this are reported skipped.
  recordingUntil_ = Now() + limit_;
  window_.RecordingStarted(recordingUntil_);

  // Suspend and hibernate (0 and 1) come 5 s after the schedule's length and power-off (3) 30 s
  // after; a 30-minute schedule gives 1805 s or 1830 s. Other actions set nothing.
  switch (eAction_) {
    case 0:
    case 1:
      log_.Printf("[Wakeward][CScheduleWnd][WindowProc] Set S3/S4: %d", eAction_);
      window_.SetSleepTime(eAction_, timelen_ * 60 + 5);
      break;
    case 3:
      log_.Printf("[Wakeward][CScheduleWnd][WindowProc] Set S5: %d", eAction_);
      window_.SetSleepTime(3, timelen_ * 60 + 30);
      break;
    default:
      break;
  }
}

}  // namespace TESKTV::SERVICE
