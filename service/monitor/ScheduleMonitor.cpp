/*
 * Keeps the list of schedule records, loads and saves it through the schedule file, and runs a
 * thread that posts due schedules to a window. Records are shared and never edited in place: a
 * change swaps the pointer for a modified copy. Publish copies the list into a snapshot under a
 * mutex, and the thread reads only that snapshot. Add and update first screen a record:
 * validation, removing a conflicting wake-up record, then the conflict search. CommitChange then
 * refuses a list too big for the file and writes the rest.
 */
#include "service/monitor/ScheduleMonitor.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/base/Utf16.h"
#include "platform/clock/LocalTime.h"
#include "service/messages/ServiceMessages.h"
#include "service/monitor/ScheduleConflict.h"
#include "service/monitor/ScheduleErrors.h"
#include "service/monitor/ScheduleRules.h"

namespace TESKTV::SCHEDULE {

namespace platform = quorvane::platform;
using namespace std::chrono_literals;

namespace {

// Each option left unset falls back to the process-wide clock, log or registry.
platform::Clock& ClockOf(const MonitorOptions& options) {
  return options.clock != nullptr ? *options.clock : platform::RealClock();
}

SERVICE::ServiceLog& LogOf(const MonitorOptions& options) {
  return options.log != nullptr ? *options.log : SERVICE::ServiceLog::Process();
}

platform::Registry RegistryOf(const MonitorOptions& options) {
  return options.registry ? platform::Registry(*options.registry) : platform::Registry();
}

// The pause between two TESK_ACTIVE_SCHEDULE messages of one pass.
constexpr auto kPauseBetweenActivations = 500ms;

}  // namespace

ScheduleMonitor::ScheduleMonitor(SERVICE::WindowPoster& window, std::string path, MonitorOptions options)
    : TeskThread(ClockOf(options), options.is64BitSystem),
      window_(window),
      log_(LogOf(options)),
      file_(std::move(path), options.owner),
      registry_(RegistryOf(options)) {
  log_.Printf("[Wakeward][ScheduleMonitor][ScheduleMonitor] ** %s", file_.Path().c_str());
  // Every path through LoadSchedules publishes, so a snapshot exists before StartMonitor can start
  // the thread.
  LoadSchedules();
}

// Stopping first ends the thread before the last save, which writes only if changed_ is set; its
// failure is dropped.
ScheduleMonitor::~ScheduleMonitor() {
  CancelMonitor();
  (void)SaveSchedules();
}

std::int64_t ScheduleMonitor::Now() const {
  // floor rather than truncation, so an instant before the epoch rounds down to the earlier
  // second.
  return std::chrono::floor<std::chrono::seconds>(clock().Wall().time_since_epoch()).count();
}

bool ScheduleMonitor::StartMonitor() {
  const bool started = Start();
  log_.Printf("[Wakeward][ScheduleMonitor][StartMonitor] b = %d", started ? 1 : 0);
  return started;
}

bool ScheduleMonitor::CancelMonitor() {
  const bool stopped = Stop();
  log_.Printf("[Wakeward][ScheduleMonitor][CancelMonitor] b = %d", stopped ? 1 : 0);
  return stopped;
}

void ScheduleMonitor::LoadSchedules() {
  log_.Printf("[Wakeward][ScheduleMonitor][LoadSchedules] **** %s ****", file_.Path().c_str());
  // Cleared first, so a failed load leaves an empty list, and that empty list is what gets
  // published.
  list_.clear();
  platform::Result<ScheduleFileContents> contents = file_.Load();
  if (!contents) {
    log_.Write("[Wakeward][ScheduleMonitor][LoadSchedules] xml->OpenXML = fail");
    log_.Printf("[Wakeward][ScheduleMonitor][LoadSchedules] %s", contents.error().message.c_str());
    // The next save would replace what the file holds with a new list.
    KeepRefusedFile();
    Publish();
    return;
  }
  for (const std::string& refused : contents->refused) {
    log_.Printf("[Wakeward][ScheduleMonitor][LoadSchedules] left out: %s", refused.c_str());
  }
  // The nodes left out survive in the copy; the file gets what was read.
  if (!contents->refused.empty() && KeepRefusedFile()) changed_ = true;
  const std::int64_t now = Now();
  list_.reserve(contents->records.size());
  for (ScheduleProgram& record : contents->records) {
    // A record that fails validation is marked enabled, so that clients see
    // it with its error; the monitor never starts it (IsRunnable).
    if (!Validate(record, now)) record.SetEnable(1);
    list_.push_back(std::make_shared<const ScheduleProgram>(std::move(record)));
    log_.Printf("[Wakeward][ScheduleMonitor][LoadSchedules] *nErr = %s", list_.back()->GetID().c_str());
  }
  // changed_ is set above only once the copy was kept, so the refused nodes are dropped from the
  // file only when they survive elsewhere.
  if (changed_) (void)SaveSchedules();
  Publish();
}

bool ScheduleMonitor::KeepRefusedFile() {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link at the path counts as present.
  if (::lstat(file_.Path().c_str(), &info) != 0) return false;  // nothing there to keep
  platform::Result<std::string> aside = file_.MoveAside(Now());
  if (!aside) {
    log_.Printf("[Wakeward][ScheduleMonitor][LoadSchedules] %s", aside.error().message.c_str());
    return false;
  }
  log_.Printf("[Wakeward][ScheduleMonitor][LoadSchedules] refused file kept as %s", aside->c_str());
  return true;
}

platform::Status ScheduleMonitor::SaveSchedules() {
  // Publishes before anything else, so the snapshot follows list_ even when nothing needs writing.
  Publish();
  if (!changed_) return platform::Status::Ok();
  return WriteList(FormatList());
}

platform::Status ScheduleMonitor::WriteList(const platform::Result<std::string>& bytes) {
  // A formatting error becomes the status without the file being touched.
  platform::Status saved = bytes ? file_.Write(*bytes) : platform::Status(bytes.error());
  if (!saved) {
    log_.Printf("[Wakeward][ScheduleMonitor][SaveSchedules] save = fail: %s", saved.error().message.c_str());
    return saved;
  }
  // changed_ clears only after a successful write, so a failed save is tried again by the next
  // SaveSchedules.
  changed_ = false;
  return saved;
}

platform::Result<std::string> ScheduleMonitor::FormatList() const {
  std::vector<const ScheduleProgram*> records;
  records.reserve(list_.size());
  for (const ScheduleRecord& record : list_) records.push_back(record.get());
  return ScheduleFile::Format(std::span<const ScheduleProgram* const>(records));
}

std::optional<std::string> ScheduleMonitor::CommitChange(ScheduleList before) {
  // A list the file could not hold is never kept: it could not be read back.
  const platform::Result<std::string> bytes = FormatList();
  // A list that fails to format passes this check; WriteList then logs the error and leaves
  // changed_ set, and the caller gets no error word.
  if (bytes && bytes->size() > kMaxScheduleFileBytes) {
    log_.Printf("[Wakeward][ScheduleMonitor][SaveSchedules] refused: %zu bytes", bytes->size());
    // Restores the caller's copy from before its edit and publishes it, so the snapshot matches
    // the restored list.
    list_ = std::move(before);
    Publish();
    return std::string(ErrorWord(ScheduleError::kStoreFull));
  }
  // The bytes just made are the ones saved.
  changed_ = true;
  Publish();
  (void)WriteList(bytes);
  return std::nullopt;
}

void ScheduleMonitor::Publish() {
  // The copy is made outside the lock, so readers wait only for the pointer swap; it copies record
  // pointers, not records.
  auto snapshot = std::make_shared<const ScheduleList>(list_);
  std::lock_guard<std::mutex> lock(snapshotMutex_);
  snapshot_ = std::move(snapshot);
}

std::shared_ptr<const ScheduleList> ScheduleMonitor::Snapshot() const {
  std::lock_guard<std::mutex> lock(snapshotMutex_);
  // The returned pointer keeps that snapshot alive for the reader even if Publish replaces it
  // meanwhile.
  return snapshot_;
}

void ScheduleMonitor::MarkChangedAndSave() {
  changed_ = true;
  (void)SaveSchedules();
}

ScheduleList::iterator ScheduleMonitor::FindById(std::string_view id) {
  return std::find_if(list_.begin(), list_.end(), [id](const ScheduleRecord& r) { return r->GetID() == id; });
}

ScheduleList::const_iterator ScheduleMonitor::FindById(std::string_view id) const {
  return std::find_if(list_.begin(), list_.end(), [id](const ScheduleRecord& r) { return r->GetID() == id; });
}

void ScheduleMonitor::DisplaceWakeUp(const ScheduleProgram& record, std::int64_t now) {
  const auto wakeUp = FindById(kWakeUpOnlyId);
  // The wake-up record gives way: if the new record conflicts with it, it is removed and the file
  // saved before the search below, so it never blocks.
  if (wakeUp != list_.end() && CheckConflict(**wakeUp, record, now)) RemoveSchedule(kWakeUpOnlyId);
}

std::optional<std::string> ScheduleMonitor::FindBlocking(const ScheduleProgram& record, std::int64_t now,
                                                         bool skipSameId) {
  const std::string_view conflict = ErrorWord(ScheduleError::kConflict);
  std::optional<std::string> blocked;
  bool marked = false;
  // One ConflictCheck serves the whole list, so the candidate's clock changes are worked out once.
  ConflictCheck check(record, now);
  for (ScheduleRecord& existing : list_) {
    if (skipSameId && existing->GetID() == record.GetID()) continue;
    if (!check.Conflicts(*existing)) continue;
    // Every conflicting record is marked, even a disabled one or one of another device; records
    // already marked are left alone, so `marked` means a copy replaced one.
    if (existing->GetError() != conflict) {
      auto copy = std::make_shared<ScheduleProgram>(*existing);
      copy->SetError(std::string(conflict));
      existing = std::move(copy);
      marked = true;
    }
    // Disabled records and those of other devices never block.
    if (existing->GetEnable() != 0 && existing->GetDevice() == record.GetDevice()) {
      blocked = existing->GetError();
      // The search stops at the first blocker, so later conflicting records stay unmarked.
      break;
    }
  }
  // Marks are published even when nothing blocks; they reach the file only with a later save.
  if (marked) Publish();
  return blocked;
}

std::optional<std::string> ScheduleMonitor::Screen(ScheduleProgram* record) {
  if (record == nullptr) return std::string(ErrorWord(ScheduleError::kNoRecord));
  const std::int64_t now = Now();
  // The wake-up record skips validation; any other record that fails returns the error word
  // Validate left on it.
  if (record->GetID() != kWakeUpOnlyId && !Validate(*record, now)) return record->GetError();
  DisplaceWakeUp(*record, now);
  // false: the record is not in the list yet, so no entry is skipped for sharing its ID.
  return FindBlocking(*record, now, false);
}

std::string ScheduleMonitor::AddSchedule(ScheduleProgram* record) {
  if (std::optional<std::string> failed = Screen(record)) return *failed;
  // Set before cloning, so both the stored copy and the caller's record carry enable 1.
  record->SetEnable(1);
  // Taken after Screen, so conflict marks survive a rollback in CommitChange.
  ScheduleList before = list_;
  list_.push_back(std::make_shared<const ScheduleProgram>(record->Clone()));
  // An empty word means success.
  return CommitChange(std::move(before)).value_or("");
}

// The same screen as AddSchedule without storing, so it may still remove the wake-up record and
// mark conflicts.
std::string ScheduleMonitor::CheckAddSchedule(ScheduleProgram* record) { return Screen(record).value_or(""); }

std::string ScheduleMonitor::StoreUpdate(ScheduleProgram& record, bool updateFile) {
  ScheduleList before = list_;
  const auto stored = FindById(record.GetID());
  // An unknown ID changes nothing, yet CommitChange still marks the list changed and saves it.
  if (stored != list_.end()) {
    // With updateFile the record moves to the end as an enabled clone; without it, it is replaced
    // in place by a copy of the caller's record as given.
    if (updateFile) {
      list_.erase(stored);
      record.SetEnable(1);
      list_.push_back(std::make_shared<const ScheduleProgram>(record.Clone()));
    } else {
      *stored = std::make_shared<const ScheduleProgram>(record);
    }
  }
  return CommitChange(std::move(before)).value_or("");
}

std::string ScheduleMonitor::UpdateSchedule(ScheduleProgram* record, bool updateFile) {
  if (record == nullptr) return std::string(ErrorWord(ScheduleError::kNoRecord));
  const std::int64_t now = Now();
  if (!Validate(*record, now)) return record->GetError();
  DisplaceWakeUp(*record, now);
  // true: the record's own stored version is skipped, so it never blocks its own update.
  if (std::optional<std::string> blocked = FindBlocking(*record, now, true)) return *blocked;
  return StoreUpdate(*record, updateFile);
}

std::string ScheduleMonitor::ModifyStatus(ScheduleProgram* record, bool updateFile) {
  // Status changes are stored without validation or conflict search; a null record gives the empty
  // success word.
  if (record == nullptr) return {};
  return StoreUpdate(*record, updateFile);
}

bool ScheduleMonitor::RemoveSchedule(std::string_view id) {
  const auto stored = FindById(id);
  const bool found = stored != list_.end();
  if (found) list_.erase(stored);
  // Saves even when no record had that ID.
  MarkChangedAndSave();
  return found;
}

bool ScheduleMonitor::DelAnotherAPTimeConflictSp() { return RemoveSchedule(conflictId_); }

platform::Result<ScheduleRecord> ScheduleMonitor::FindSchedule(std::string_view id) const {
  const auto stored = FindById(id);
  if (stored == list_.end()) return platform::MakeError(std::string(kScheduleNotFound));
  return *stored;
}

ScheduleList ScheduleMonitor::VisibleList() const {
  ScheduleList visible;
  visible.reserve(list_.size());
  std::copy_if(list_.begin(), list_.end(), std::back_inserter(visible),
               [](const ScheduleRecord& r) { return r->GetID() != kWakeUpOnlyId; });
  return visible;
}

std::size_t ScheduleMonitor::VisibleCount() const {
  return static_cast<std::size_t>(std::count_if(list_.begin(), list_.end(), [](const ScheduleRecord& r) {
    return r->GetID() != kWakeUpOnlyId;
  }));
}

platform::Result<ScheduleRecord> ScheduleMonitor::VisibleAt(std::size_t index) const {
  std::size_t seen = 0;
  for (const ScheduleRecord& record : list_) {
    if (record->GetID() == kWakeUpOnlyId) continue;
    // Only visible records are counted: index 0 is the first record that is not the wake-up
    // record.
    if (seen++ == index) return record;
  }
  // Out of range reports the visible count, for example index 5 of 3.
  return platform::MakeError("no schedule at index " + std::to_string(index) + " of " + std::to_string(seen));
}

std::int64_t ScheduleMonitor::NearestTime() const { return SCHEDULE::NearestTime(list_, Now()); }

// Minutes are truncated toward zero.
bool ScheduleMonitor::SetWakeUpSchedule(std::int32_t seconds) {
  // For example 119 seconds give 1 minute, and 59 give 0.
  const std::int32_t minutes = seconds / 60;
  const std::int64_t now = Now();
  const auto stored = FindById(kWakeUpOnlyId);
  if (stored == list_.end()) {
    // With no wake-up record yet, zero or negative minutes create nothing and report false.
    if (minutes <= 0) return false;
    auto record = std::make_shared<ScheduleProgram>(kWakeUpOnlyId, clock());
    record->SetEnable(1);
    record->SetAction(kWakeUpAction);
    // A ONCE schedule one minute long: 5 minutes at now = 1000 gives start 1300.
    record->SetSchedule(ONCE, now + static_cast<std::int64_t>(minutes) * 60, 1);
    record->SetAPPath(GetWakeUpAPPath());
    list_.push_back(std::move(record));
  } else {
    auto record = std::make_shared<ScheduleProgram>(**stored);
    // For an existing record 0 minutes sets the start to 0 yet keeps it enabled; negative minutes
    // give a start in the past.
    const std::int64_t start = minutes == 0 ? 0 : now + static_cast<std::int64_t>(minutes) * 60;
    record->SetSchedule(record->GetInterval(), start, record->GetTimeLen());
    record->SetEnable(1);
    // The application path is read from the registry again on every call.
    record->SetAPPath(GetWakeUpAPPath());
    *stored = std::move(record);
  }
  MarkChangedAndSave();
  return true;
}

std::string ScheduleMonitor::GetWakeUpAPPath() const {
  std::string path;
  platform::Result<platform::RegistryValue> value =
      registry_.GetValue(platform::Hive::LocalMachine, kCaptureAppKey, kCaptureAppValue);
  if (value && value->type == platform::ValueType::String &&
      (platform::Utf16Length(value->text) + 1) * 2 <= kCaptureAppBufferBytes) {
    path = value->text + std::string(kCaptureAppSuffix);
  }
  log_.Printf("[Wakeward][ScheduleMonitor][GetWakeUpAPPath] AP= %s ", path.c_str());
  return path;
}

bool ScheduleMonitor::CollectDue(DueMode mode) {
  // The thread reads the published snapshot, never list_ itself, which the operations edit.
  const std::shared_ptr<const ScheduleList> snapshot = Snapshot();
  // due_ is replaced on every call, so it holds only the latest pass's result.
  due_ = SCHEDULE::CollectDue(*snapshot, mode, Now());
  return !due_.empty();
}

void ScheduleMonitor::Run() {
  // The list is looked at once at the start: a monitor made anew (after
  // every change) must not wait before preparing a start due within the
  // minute, or the box is tuned late and the recording starts late.
  for (bool first = true;; first = false) {
    if (!first) {
      // Shorter and shorter waits towards each minute boundary: half the
      // seconds left in the minute.
      const int second = platform::ToLocal(Now()).second;
      // At second 20 the wait is 20 s, then 10, 5, 2.5 s and so on, so a pass lands just after
      // each minute turns.
      WaitTimed(std::chrono::milliseconds((60 - second) * 500));
    }
    // Checked after each wait, so a stop requested while waiting ends the loop before anything is
    // posted.
    if (StopRequested()) return;
    if (CollectDue(DueMode::kDueNow)) {
      log_.Write("[Wakeward][ScheduleMonitor][Run] 1");
      for (std::size_t i = 0; i < due_.size(); ++i) {
        log_.Printf("[Wakeward][ScheduleMonitor][Run] 1: lTimer = %d", static_cast<int>(i));
        window_.Post({SERVICE::TESK_ACTIVE_SCHEDULE, 0, 0, due_[i]});
        // Pause returns false once stopped, ending the run mid-batch with the remaining due
        // schedules unposted.
        if (!Pause(kPauseBetweenActivations)) return;
      }
    } else if (CollectDue(DueMode::kDueSoon)) {
      log_.Write("[Wakeward][ScheduleMonitor][Run] 2");
      log_.Printf("[Wakeward][ScheduleMonitor][Run] 2: lTimer = %d", 0);
      window_.Post({SERVICE::TESK_ACTIVE_AP, 0, 0, due_.front()});
    }
  }
}

}  // namespace TESKTV::SCHEDULE
