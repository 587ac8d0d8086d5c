/*
 * Runs the key-learning step of the wizard. For each key position the sheet's answers make
 * present, the user presses the remote key twice while a learn timer polls the device. A code
 * joins keySet_ when both presses compare equal, or when the second press matches a pair that
 * failed earlier. FirstCapture and SecondCapture also reject codes already given to another key. A
 * double click relearns an accepted row with its own timer and phase. Device errors go through
 * DeviceFailed and Recover, which may ask the user to close programs holding the device. Every
 * timer belongs to owner(), so StopAll kills them together.
 */
#include "wizard/learning/LearningPage.h"

#include <algorithm>

#include "common/keydb/LearnedKeySave.h"
#include "common/keydb/LearnedKeys.h"
#include "platform/debug/DebugOutput.h"
#include "platform/loop/WindowMessage.h"
#include "wizard/learning/KeyLabels.h"

namespace quorvane::wizard {

using platform::ComPtr;
using platform::Failed;
using platform::HRESULT;
using platform::Succeeded;

namespace {

constexpr char kMarkTaken[] = "O";
constexpr char kMarkAccepted[] = "V";
constexpr std::int32_t kNoRecordExcepted = -1;

}  // namespace

// The plug-in folder is synchronized before the database folder is read. An empty result leaves
// the catalogue path unset, and OnSetActive tries again.
LearningPage::LearningPage(Services services) : services_(std::move(services)), device_(services_.capture) {
  keydb::SyncPluginFolder(services_.store, services_.folders);
  dataFolder_ = keydb::DatabaseFolder(services_.store);
  if (!dataFolder_.empty()) cataloguePath_ = keydb::CataloguePath(dataFolder_);
}

// The timer callbacks capture this, so all of the owner's timers are killed before the page goes
// away.
LearningPage::~LearningPage() { services_.loop.KillTimers(owner()); }

// ---- Entering and leaving ---------------------------------------------------

unsigned LearningPage::OnSetActive(WizardSheetData& sheet) {
  // The key set follows the sheet. The dot key comes with display mode 1, and the +100 key only
  // for digital devices with hundredKey set. OK comes with input type 1. newSystem lowers the row
  // count at which the list starts scrolling from 7 to 6.
  deviceName_ = sheet.deviceName;
  dotKey_ = sheet.displayMode == 1;
  hundredKey_ = sheet.digital == 1 && sheet.hundredKey != 0;
  okKey_ = sheet.inputType == 1;
  visibleRows_ = sheet.newSystem ? 6 : 7;
  ended_ = false;
  // The welcome page makes the user's folder when the wizard first runs.
  if (dataFolder_.empty()) {
    dataFolder_ = keydb::DatabaseFolder(services_.store);
    if (!dataFolder_.empty()) cataloguePath_ = keydb::CataloguePath(dataFolder_);
  }

  if (sheet.startAfresh) ResetLearning();
  BuildRows();
  // The sheet's answers may have shrunk the row list since the last visit. For example, 12
  // accepted keys with 11 rows now becomes 11, and the page then offers Next.
  accepted_ = std::min(accepted_, rowCount());
  const bool keysRemain = accepted_ < rowCount();
  Changed();
  // The device is opened only while keys remain; a finished list needs no sensor.
  if (keysRemain) OpenDevice();
  return keysRemain ? kButtonBack : (kButtonBack | kButtonNext);
}

PageMove LearningPage::OnWizardNext(WizardSheetData& sheet) {
  // Next is refused until every row has been accepted.
  if (accepted_ < rowCount()) return PageMove{false, std::nullopt, std::nullopt};
  StopAll();
  // Only a set changed by learning since the last save is written. A failed save is logged, and
  // any earlier model file stays on the sheet.
  if (dirty_) {
    dirty_ = false;
    if (dataFolder_.empty()) {
      platform::DebugOutput("Keywise: no database folder; the learned keys are not saved");
    } else {
      keydb::LearnedKeySaveTexts texts{services_.texts.Text("LAB", "LAB_USER_DEFINED"),
                                       services_.texts.Text("LAB", "LAB_NOT_LISTED")};
      const keydb::LearnedKeySave saved = keydb::SaveLearnedKeys(dataFolder_, deviceName_, keySet_, texts);
      if (saved.outcome == keydb::LearnedKeySaveOutcome::Saved) {
        modelFile_ = saved.modelFile;
      } else {
        platform::DebugOutput("Keywise: learned keys not saved: " + saved.message);
      }
    }
  }
  if (!modelFile_.empty()) sheet.modelFile = modelFile_;
  sheet.cataloguePath = cataloguePath_;
  // Clearing startAfresh keeps the learned rows when the user comes back to this page.
  sheet.startAfresh = false;
  LetDeviceGo();
  return PageMove{true, std::nullopt, StepDirection::kNextFromPage};
}

PageMove LearningPage::OnWizardBack(WizardSheetData& /*sheet*/) {
  // Nothing may poll the sensor (and raise a box) while the question is open.
  StopAll();
  const bool agreed = services_.prompts.AskYesNo(services_.texts.Text("LAB", "LAB_CANCEL_SAVE_DATA"));
  if (!agreed) {
    // Declining picks up where polling stopped, after a pause: the relearn timer if a relearn was
    // running, otherwise the learn timer when keys remain.
    recovering_ = false;
    if (device_.IsOpen() && !ended_) {
      if (relearnRunning_) {
        ArmAfterPause(Timer::kRelearn);
      } else if (accepted_ < rowCount()) {
        ArmAfterPause(Timer::kLearn);
      }
    }
    return PageMove{false, std::nullopt, std::nullopt};
  }
  // Agreeing drops every learned key before the page steps back.
  ResetLearning();
  LetDeviceGo();
  return PageMove{true, std::nullopt, StepDirection::kBackFromPage};
}

void LearningPage::OnKillActive(WizardSheetData& /*sheet*/) { LetDeviceGo(); }

// Leaving the page stops polling, releases the device and cancels any relearn. The learned rows
// and keySet_ stay.
void LearningPage::LetDeviceGo() {
  StopAll();
  device_.Release();
  recovering_ = false;
  // A relearn interrupted by leaving is over; double clicks work again on return.
  relearnRunning_ = false;
  relearnRow_ = -1;
  relearnPhase_ = Capture::kFirst;
  paused_ = Interrupted::kNothing;
}

// After the user declines to cancel, the rows are rebuilt and the device is reopened if keys
// remain. Nothing happens once the wizard has been ended from here.
void LearningPage::OnCancelDeclined() {
  if (ended_) return;
  BuildRows();
  Changed();
  if (accepted_ < rowCount()) OpenDevice();
}

// scrollPending_ starts true so that the first key past visibleRows_ scrolls the list.
void LearningPage::ResetLearning() {
  accepted_ = 0;
  phase_ = Capture::kFirst;
  selectedRow_ = 0;
  different_ = false;
  complete_ = false;
  dirty_ = false;
  paused_ = Interrupted::kNothing;
  stale_ = false;
  scrollPending_ = true;
  keySet_.Clear();
  relearnRunning_ = false;
  relearnRow_ = -1;
  relearnPhase_ = Capture::kFirst;
}

// The settings mirror the page's key flags, so PresentKeyPositions lists the rows this device
// needs. Accepted rows get both capture marks and the accepted mark. A next row with its first
// press already taken keeps that first mark.
void LearningPage::BuildRows() {
  keydb::DeviceKeySettings settings;
  settings.inputType = okKey_ ? 1 : 0;
  settings.digital = hundredKey_ ? 1 : 0;
  settings.hundredKey = hundredKey_ ? 1 : 0;
  settings.displayMode = dotKey_ ? 1 : 0;
  rows_.clear();
  for (int position : keydb::PresentKeyPositions(settings)) {
    Row row;
    row.position = position;
    row.label = KeyRowLabel(services_.texts, position);
    rows_.push_back(std::move(row));
  }
  const int shown = std::min(accepted_, rowCount());
  for (int i = 0; i < shown; ++i) {
    rows_[static_cast<std::size_t>(i)].first = kMarkTaken;
    rows_[static_cast<std::size_t>(i)].second = kMarkTaken;
    rows_[static_cast<std::size_t>(i)].result = kMarkAccepted;
  }
  if (shown < rowCount() && phase_ == Capture::kSecond) rows_[static_cast<std::size_t>(shown)].first = kMarkTaken;
}

void LearningPage::OpenDevice() {
  const DeviceOpen opened = device_.Open();
  if (opened != DeviceOpen::kOpened) {
    platform::DebugOutput("Keywise: the capture device could not be opened for learning (" +
                          std::to_string(static_cast<int>(opened)) + ")");
    services_.prompts.ShowOk(services_.texts.Text("LAB", "LAB_CHECK_DEVICE_ADVANCE"));
    return;
  }
  // A freshly opened device starts with no failures counted.
  deviceFailures_ = 0;
  Arm(Timer::kLearn);
}

// ---- Timers and the device -------------------------------------------------

void LearningPage::StartTimer(Timer timer) {
  if (timer == Timer::kLearn) {
    learnTimerOn_ = true;
    // Only the learn timer's running state is tracked, because Suspend needs nothing more.
    services_.loop.SetTimer({owner(), kLearnTimer}, kTickInterval, [this] { LearnTick(); });
  } else {
    services_.loop.SetTimer({owner(), kRelearnTimer}, kTickInterval, [this] { RelearnTick(); });
  }
}

void LearningPage::StopTimer(Timer timer) {
  services_.loop.KillTimer({owner(), TimerId(timer)});
  if (timer == Timer::kLearn) learnTimerOn_ = false;
}

void LearningPage::StopAll() {
  services_.loop.KillTimers(owner());
  learnTimerOn_ = false;
  armPending_ = false;
}

void LearningPage::Arm(Timer timer) {
  // Arming clears the pending flag set by ArmAfterPause, even when it then finds the device gone.
  if (timer == Timer::kLearn) armPending_ = false;
  if (ended_ || !device_.IsOpen()) return;
  // StartLearning arms the sensor for the next press, and the timer then polls for its code.
  if (Succeeded(device_.learning()->StartLearning())) {
    StartTimer(timer);
    return;
  }
  DeviceFailed(timer);
}

void LearningPage::ArmAfterPause(Timer timer) {
  if (timer == Timer::kLearn) armPending_ = true;
  // The wait timer fires once, because it kills itself before arming. Only a pending learn-timer
  // arm is recorded, for Suspend.
  services_.loop.SetTimer({owner(), kWaitTimer}, kRearmPause, [this, timer] {
    services_.loop.KillTimer({owner(), kWaitTimer});
    Arm(timer);
  });
}

// Stops whichever of learn polling or a pending re-arm is active and reports which one, so Resume
// can restart the same thing.
LearningPage::Interrupted LearningPage::Suspend() {
  if (learnTimerOn_) {
    StopTimer(Timer::kLearn);
    return Interrupted::kTimer;
  }
  if (armPending_) {
    services_.loop.KillTimer({owner(), kWaitTimer});
    armPending_ = false;
    return Interrupted::kArming;
  }
  return Interrupted::kNothing;
}

void LearningPage::Resume(Interrupted what) {
  switch (what) {
    case Interrupted::kTimer:
      StartTimer(Timer::kLearn);
      break;
    case Interrupted::kArming:
      Arm(Timer::kLearn);
      break;
    case Interrupted::kNothing:
      break;
  }
}

void LearningPage::DeviceFailed(Timer timer) {
  StopTimer(timer);
  // The count is reset by every successful read and by OpenDevice. So only consecutive failures
  // beyond kMaxDeviceFailures stop learning.
  if (++deviceFailures_ > kMaxDeviceFailures) {
    GiveUpDevice();
    return;
  }
  // Whatever the busy check found, the sensor is armed again after a pause;
  // the failure count ends this when the device stays away.
  Recover(timer, [this, timer](bool) { ArmAfterPause(timer); });
}

void LearningPage::GiveUpDevice() {
  platform::DebugOutput("Keywise: the capture device stopped answering; learning stops");
  StopAll();
  device_.Release();
  recovering_ = false;
  deviceFailures_ = 0;
  Changed();
  services_.prompts.ShowOk(services_.texts.Text("LAB", "LAB_CHECK_DEVICE_ADVANCE"));
}

// recovering_ blocks double clicks while the busy check runs. A failing OpenApi ends the check at
// once with false.
void LearningPage::Recover(Timer timer, std::function<void(bool)> done) {
  StopTimer(timer);
  recovering_ = true;
  ComPtr<platform::ITeskUSBHDAPI> api;
  if (Failed(device_.OpenApi(&api))) {
    recovering_ = false;
    done(false);
    return;
  }
  CheckOccupied(timer, std::move(api), std::move(done));
}

void LearningPage::CheckOccupied(Timer timer, ComPtr<platform::ITeskUSBHDAPI> api, std::function<void(bool)> done) {
  std::int32_t occupied = 0;
  const HRESULT hr = api->IsDeviceOccupied(&occupied);
  if (Succeeded(hr) && occupied != 0) {
    if (services_.prompts.AskYesNo(services_.texts.Text("LAB", "LAB_CLOSE_OTHER_APPLICATION_TRY_AGAIN"))) {
      if (services_.postToWindow) {
        // The close message goes to windows of the kCaptureModuleClass and kDvdPlayerClass
        // classes; a missing window is simply not reached.
        services_.postToWindow(kCaptureModuleClass, std::nullopt, platform::kCloseMessage, 0);
        services_.postToWindow(kDvdPlayerClass, std::nullopt, platform::kCloseMessage, 0);
      }
      // The callback keeps its own copies of api and done, so the check can run again after this
      // call returns. It repeats until the device is free or the user answers no.
      services_.loop.SetTimer({owner(), kWaitTimer}, kCloseWait, [this, timer, api, done] {
        services_.loop.KillTimer({owner(), kWaitTimer});
        CheckOccupied(timer, api, done);
      });
      return;
    }
    // No: the wizard ends; nothing here retries.
    api.Reset();
    recovering_ = false;
    // ended_ stops any later Arm, relearn or OnCancelDeclined, and endWizard lets the sheet close
    // the wizard.
    ended_ = true;
    StopAll();
    device_.Release();
    if (listener_.endWizard) listener_.endWizard();
    return;
  }
  api.Reset();
  recovering_ = false;
  // A failed occupancy query also ends the check, and it reports false.
  done(Succeeded(hr));
}

// ---- Learning ---------------------------------------------------------------

void LearningPage::LearnTick() {
  // Polling stops when the device has gone or every row is accepted.
  if (!device_.IsOpen() || accepted_ >= rowCount()) {
    StopTimer(Timer::kLearn);
    return;
  }
  const int current = accepted_;
  // Once accepted_ is past visibleRows_ (for example 8 with 7 rows shown), the list scrolls down
  // once per key, because AcceptNew sets scrollPending_ again.
  if (current > visibleRows_ && scrollPending_) {
    scrollPending_ = false;
    if (listener_.scrollDown) listener_.scrollDown();
  }
  selectedRow_ = current;

  keydb::KeyCode code{};
  if (Failed(device_.learning()->GetLearnedCode(code.data(), static_cast<std::uint16_t>(code.size())))) {
    DeviceFailed(Timer::kLearn);
    Changed();
    return;
  }
  deviceFailures_ = 0;
  Row& row = rows_[static_cast<std::size_t>(current)];
  // 00 00 FF FF (any code starting with 0): no press captured yet.
  if (code[0] == 0) {
    // While waiting, the cell of the current press shows 1 to 3 dots in turn.
    ProgressMark(phase_ == Capture::kFirst ? row.first : row.second);
    Changed();
    return;
  }
  // A press was captured, so polling stops; the sensor is re-armed only after a pause.
  StopTimer(Timer::kLearn);
  progress_ = 1;

  if (phase_ == Capture::kFirst) {
    FirstCapture(code, current, kNoRecordExcepted);
    Changed();
    ArmAfterPause(Timer::kLearn);
    return;
  }
  // A matching second press is appended. Unless all rows are now done, the next key, or a retry of
  // this one, is armed after a pause.
  if (SecondCapture(code, current, kNoRecordExcepted)) AcceptNew(second_);
  if (accepted_ >= rowCount()) {
    // The last acceptance marks the set for saving and enables Next.
    complete_ = true;
    dirty_ = true;
    SetButtons(kButtonBack | kButtonNext);
  } else {
    ArmAfterPause(Timer::kLearn);
  }
  Changed();
}

// exceptId tells learning from relearning. kNoRecordExcepted advances phase_. A record id instead
// advances relearnPhase_, and that record is skipped in the duplicate search so a key may keep its
// own code.
void LearningPage::FirstCapture(const keydb::KeyCode& code, int row, std::int32_t exceptId) {
  HideMessage();
  const int assigned = FindAssigned(code, exceptId);
  // A code already given to another key is rejected with a message, and the phase stays on the
  // first press.
  if (assigned >= 0) {
    Changed();
    ShowAssigned(assigned);
    return;
  }
  first_ = code;
  if (exceptId == kNoRecordExcepted) {
    phase_ = Capture::kSecond;
  } else {
    relearnPhase_ = Capture::kSecond;
  }
  rows_[static_cast<std::size_t>(row)].first = kMarkTaken;
}

bool LearningPage::SecondCapture(const keydb::KeyCode& code, int row, std::int32_t exceptId) {
  Row& cells = rows_[static_cast<std::size_t>(row)];
  second_ = code;
  phase_ = Capture::kFirst;
  cells.second = kMarkTaken;
  if (Same(first_, second_)) {
    cells.result = kMarkAccepted;
    return true;
  }
  // While stale_ is set, the duplicate check and the pair match are skipped, and any unequal pair
  // counts as a mismatch. A matched stored pair therefore helps one key only, until the next
  // mismatch stores a new pair.
  if (!stale_) {
    const int assigned = FindAssigned(second_, exceptId);
    if (assigned >= 0) {
      Changed();
      ShowAssigned(assigned);
      cells.first.clear();
      cells.second.clear();
      return false;
    }
    // A key whose first pair failed is accepted when this press matches
    // either press of that pair.
    if (hasPair_ && (Same(second_, pairSecond_) || Same(second_, pairFirst_))) {
      // Example: presses A then B mismatch, and the retry C then B is accepted with code B,
      // because B matches the stored pair.
      stale_ = true;
      cells.result = kMarkAccepted;
      return true;
    }
  }
  Mismatch(row);
  return false;
}

void LearningPage::Mismatch(int row) {
  // different_ flags the mismatch message, and HideMessage clears it at the next first press.
  different_ = true;
  Row& cells = rows_[static_cast<std::size_t>(row)];
  cells.first.clear();
  cells.second.clear();
  // The failed pair is kept for the lenient match in SecondCapture.
  pairFirst_ = first_;
  pairSecond_ = second_;
  hasPair_ = true;
  stale_ = false;
}

void LearningPage::AcceptNew(const keydb::KeyCode& code) {
  // The new record gets the next row's position, and accepted_ is passed with it. The result of
  // the append is ignored.
  const int position = rows_[static_cast<std::size_t>(accepted_)].position;
  (void)keydb::AppendLearnedKey(keySet_, position, accepted_, code);
  ++accepted_;
  scrollPending_ = true;
}

void LearningPage::ReplaceRecord(std::int32_t id, const keydb::KeyCode& code) {
  // An id with no record leaves the set unchanged.
  for (std::size_t i = 0; i < keySet_.size(); ++i) {
    if (keySet_[i].id == id) {
      keySet_[i].code = code;
      return;
    }
  }
}

int LearningPage::FindAssigned(const keydb::KeyCode& code, std::int32_t exceptId) const {
  for (std::size_t i = 0; i < keySet_.size(); ++i) {
    const keydb::CKeyList& record = keySet_[i];
    // Filler records and the record being relearned never count as a clash. The result is an index
    // into keySet_, or -1 when there is none.
    if (record.id == keydb::kFillerKeyId || record.id == exceptId) continue;
    if (Same(record.code, code)) return static_cast<int>(i);
  }
  return -1;
}

void LearningPage::ShowAssigned(int listIndex) {
  services_.prompts.ShowOk(FillPlaceholder(services_.texts.Text("LAB", "LAB_KEY_BEEN_ASSIGNED"),
                                           KeyMessageLabel(services_.texts, listIndex)));
}

bool LearningPage::Same(const keydb::KeyCode& a, const keydb::KeyCode& b) const {
  // Without an open device no two codes compare equal, so nothing can be accepted or found to be a
  // duplicate.
  if (!device_.IsOpen()) return false;
  std::int32_t same = 0;
  const auto size = static_cast<std::int32_t>(keydb::kKeyCodeBytes);
  // Comparison is left to the device's CompareCode over the full kKeyCodeBytes, and a failed call
  // counts as different.
  return Succeeded(device_.learning()->CompareCode(a.data(), size, b.data(), size, &same)) && same != 0;
}

void LearningPage::HideMessage() { different_ = false; }

void LearningPage::ProgressMark(std::string& cell) {
  // progress_ cycles 1, 2, 3, 1, so the cell shows ".", "..", "..." in turn; each capture resets
  // it to 1.
  cell.assign(static_cast<std::size_t>(progress_), '.');
  progress_ = progress_ % 3 + 1;
}

void LearningPage::ClearCells(int row) {
  if (row < 0 || row >= rowCount()) return;
  Row& cells = rows_[static_cast<std::size_t>(row)];
  cells.first.clear();
  cells.second.clear();
  cells.result.clear();
}

// ---- Relearning -------------------------------------------------------------

void LearningPage::OnRowDoubleClicked(int row) {
  // Only accepted rows can be relearned, and not during another relearn, a recovery or after the
  // wizard was ended.
  if (row < 0 || row >= accepted_ || relearnRunning_ || !device_.IsOpen() || recovering_ || ended_) return;
  // Polling is suspended while the question is open and remembered in paused_. It resumes on No,
  // or after the relearn ends.
  paused_ = Suspend();
  if (!services_.prompts.AskYesNo(services_.texts.Text("LAB", "LAB_RELEARN_KEY"))) {
    Resume(paused_);
    paused_ = Interrupted::kNothing;
    selectedRow_ = row;
    Changed();
    return;
  }
  relearnRunning_ = true;
  // The row being learned loses its partial marks, and the chosen row loses its old ones.
  if (accepted_ < rowCount()) ClearCells(accepted_);
  ClearCells(row);
  relearnRow_ = row;
  relearnPhase_ = Capture::kFirst;
  selectedRow_ = row;
  Changed();
  Arm(Timer::kRelearn);
}

void LearningPage::RelearnTick() {
  // Unlike the learn timer, the relearn timer stops on every tick and is restarted only while no
  // press has arrived.
  StopTimer(Timer::kRelearn);
  if (!device_.IsOpen() || !relearnRunning_) return;
  const int row = relearnRow_;
  keydb::KeyCode code{};
  const HRESULT read = device_.learning()->GetLearnedCode(code.data(), static_cast<std::uint16_t>(code.size()));
  selectedRow_ = row;
  if (Failed(read)) {
    DeviceFailed(Timer::kRelearn);
    Changed();
    return;
  }
  deviceFailures_ = 0;
  Row& cells = rows_[static_cast<std::size_t>(row)];
  if (code[0] == 0) {
    ProgressMark(relearnPhase_ == Capture::kFirst ? cells.first : cells.second);
    StartTimer(Timer::kRelearn);
    Changed();
    return;
  }
  progress_ = 1;
  // The row index serves as the record id, both to skip the row's own record in the duplicate
  // search and to replace that record.
  const auto keyId = static_cast<std::int32_t>(row);

  if (relearnPhase_ == Capture::kFirst) {
    FirstCapture(code, row, keyId);
    Changed();
    ArmAfterPause(Timer::kRelearn);
    return;
  }
  if (SecondCapture(code, row, keyId)) {
    ReplaceRecord(keyId, second_);
    relearnRunning_ = false;
    relearnRow_ = -1;
    relearnPhase_ = Capture::kFirst;
    // Normal learning resumes if it had been suspended or if keys remain.
    const bool resume = paused_ != Interrupted::kNothing || accepted_ < rowCount();
    paused_ = Interrupted::kNothing;
    if (resume) ArmAfterPause(Timer::kLearn);
  } else {
    cells.first.clear();
    cells.second.clear();
    // A failed pair restarts the relearn from the first press.
    relearnPhase_ = Capture::kFirst;
    ArmAfterPause(Timer::kRelearn);
  }
  Changed();
}

// ---- What the view shows ------------------------------------------------------

std::string LearningPage::instructionText() const {
  // The product name fills the "%s" of the instruction text.
  return FillPlaceholder(services_.texts.Text("LAB", "LAB_LEARN_1"), services_.texts.Text("LAB", "LAB_PRODUCT_NAME"));
}

std::vector<std::string> LearningPage::columnTitles() const {
  return {services_.texts.Text("LAB", "LAB_KEY"), services_.texts.Text("LAB", "LAB_1ST"),
          services_.texts.Text("LAB", "LAB_2ND"), services_.texts.Text("LAB", "LAB_RESULT")};
}

std::string LearningPage::messageText() const { return services_.texts.Text("LAB", "LAB_1ST_2ND_DIFFERENT"); }

// Listener callbacks are optional, and unset ones are skipped.
void LearningPage::SetButtons(unsigned buttons) {
  if (listener_.buttons) listener_.buttons(buttons);
}

void LearningPage::Changed() {
  if (listener_.changed) listener_.changed();
}

}  // namespace quorvane::wizard
