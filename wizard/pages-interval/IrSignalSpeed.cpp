/*
 * Runs the interval page. The interval comes from a fixed choice, the arrows or the custom edit
 * box, and the keypad sends the key file's codes through the capture device. OnSetActive loads the
 * codes and opens the device; OnKillActive and the destructor release it. Presses queue in
 * pending_, and one loop timer sends the front key each time it fires, re-arming with the current
 * interval until the queue is empty. OnWizardNext hands the interval to the sheet.
 */
#include "wizard/pages-interval/IrSignalSpeed.h"

#include <chrono>
#include <cstring>

#include "common/lang/LanguageTable.h"
#include "common/keydb/KeyList.h"

namespace quorvane::wizard {

IrSignalSpeed::IrSignalSpeed(const LanguageTable& texts, WizardPrompts& prompts, platform::EventLoop& loop,
                             FinderFactory makeFinder)
    : prompts_(prompts),
      loop_(loop),
      makeFinder_(std::move(makeFinder)),
      deviceFailedText_(texts.Text("LAB", "LAB_CHECK_DEVICE_ADVANCE")),
      choiceTexts_(IntervalChoiceTexts(texts)) {
  // The edit box starts out showing the initial interval, so it is never blank before a choice is
  // made.
  WriteEdit();
}

IrSignalSpeed::~IrSignalSpeed() { ReleaseDevice(); }

IrSignalSpeed::Texts IrSignalSpeed::LoadTexts(const LanguageTable& texts) {
  return Texts{texts.Text("LAB", "LAB_IRSIGNAL_1"), texts.Text("LAB", "LAB_CURRENT_INTERVAL"),
               texts.Text("LAB", "LAB_MS")};
}

void IrSignalSpeed::WriteEdit() { editText_ = std::to_string(interval_); }

bool IrSignalSpeed::SelectChoice(int index) {
  if (index < 0 || index >= kIntervalChoiceCount) return false;
  const auto choice = static_cast<IntervalChoice>(index);
  const auto fixed = FixedInterval(choice);
  // Choosing Custom brings back the last committed custom value; only a fixed choice makes the
  // return true.
  customVisible_ = !fixed;
  interval_ = fixed ? *fixed : customInterval_;
  selectedIndex_ = index;
  WriteEdit();
  return fixed.has_value();
}

void IrSignalSpeed::StepArrows(int step) {
  interval_ = StepInterval(interval_, step);
  WriteEdit();
}

bool IrSignalSpeed::CommitEdit(std::string_view text) {
  const auto parsed = ParseInterval(text);
  if (parsed) {
    interval_ = *parsed;
    WriteEdit();
  } else {
    editText_ = std::string(text);  // the user corrects what they typed
    prompts_.ShowOk(IntervalRangeMessage());
  }
  // On a failed parse the interval is unchanged, so the custom value still takes up any arrow
  // steps made before the focus left.
  customInterval_ = interval_;
  return parsed.has_value();
}

unsigned IrSignalSpeed::OnSetActive(WizardSheetData& sheet) {
  // A slot the key file does not reach keeps its old code, marked unused.
  for (keydb::KeyCode& code : codes_) std::memset(code.data(), 0, 4);
  keyFile_ = sheet.modelFile;
  // Each optional key is enabled from the sheet: the dot with display mode 1, +100 with a nonzero
  // hundred key, OK with input type 1.
  dotEnabled_ = sheet.displayMode == 1;
  hundredEnabled_ = sheet.hundredKey != 0;
  okEnabled_ = sheet.inputType == 1;
  if (!keyFile_.empty()) {
    // Missing, unreadable or damaged files leave what was read so far.
    (void)keydb::FillKeyTableFromFile(keyFile_, codes_);
  }
  OpenDevice();
  return kButtonBack | kButtonNext;
}

void IrSignalSpeed::OpenDevice() {
  // Releasing first means a repeated OnSetActive drops the earlier device and any queued keys
  // before opening again.
  ReleaseDevice();
  finder_ = makeFinder_ ? makeFinder_() : nullptr;
  // Without a factory or with a failed Select, finder_ and learning_ both stay empty, so PressKey
  // ignores every key.
  if (!finder_ || platform::Failed(finder_->Select(1))) {
    // No capture device to send through: the keypad stays silent.
    finder_.reset();
    (void)prompts_.AskYesNo(deviceFailedText_);
    return;
  }
  platform::ComPtr<platform::IRemoteLearning> learning;
  // A failure to create or initialise the learning interface drops the finder without the prompt
  // shown above.
  if (platform::Failed(platform::CreateRemoteLearning(finder_->Filter(), learning.Put())) ||
      platform::Failed(learning->IRInit(finder_->Filter()))) {
    finder_.reset();
    return;
  }
  // learning_ is set only after both calls succeed, so deviceOpen() means the device is ready to
  // send.
  learning_ = std::move(learning);
}

void IrSignalSpeed::ReleaseDevice() {
  // Killing the timer and emptying the queue before dropping learning_ keeps SendNext from running
  // against a released device.
  loop_.KillTimer(SendTimer());
  pending_.clear();
  learning_.Reset();
  finder_.reset();
}

void IrSignalSpeed::OnKillActive(WizardSheetData&) { ReleaseDevice(); }

PageMove IrSignalSpeed::OnWizardNext(WizardSheetData& sheet) {
  sheet.intervalSpeed = interval_;
  return PageMove{true, std::nullopt, StepDirection::kNext};
}

PageMove IrSignalSpeed::OnWizardBack(WizardSheetData&) { return PageMove{true, std::nullopt, StepDirection::kBack}; }

bool IrSignalSpeed::KeyEnabled(int position) const {
  switch (position) {
    case keydb::kKeyDot:
      return dotEnabled_;
    case keydb::kKeyHundred:
      return hundredEnabled_;
    case keydb::kKeyOk:
      return okEnabled_;
    default:
      // Any other position inside the key table is enabled; one outside it is not.
      return position >= 0 && position < keydb::kKeyPositionCount;
  }
}

platform::EventLoop::TimerKey IrSignalSpeed::SendTimer() const {
  // The owner part is this object's address, so its send timer cannot clash with another object's
  // timers.
  return platform::EventLoop::TimerKey{reinterpret_cast<std::uintptr_t>(this), 1};
}

void IrSignalSpeed::PressKey(int position) {
  if (!learning_ || position < 0 || position >= keydb::kKeyPositionCount) return;
  pending_.push_back(position);
  // Only the first queued press starts the timer, because SendNext re-arms it after each send. At
  // 500 ms, presses at 0 and 100 ms go out at 500 and 1000 ms.
  if (pending_.size() == 1) {
    loop_.SetTimer(SendTimer(), std::chrono::milliseconds(interval_), [this] { SendNext(); });
  }
}

void IrSignalSpeed::SendNext() {
  // A firing that finds the queue empty or the device gone just stops the timer.
  if (pending_.empty() || !learning_) {
    loop_.KillTimer(SendTimer());
    return;
  }
  const int position = pending_.front();
  pending_.pop_front();
  const keydb::KeyCode& code = codes_[static_cast<std::size_t>(position)];
  // What the box makes of it is for the user to see; nothing is reported.
  (void)learning_->SendIRCode(code.data(), static_cast<std::int32_t>(code.size()));
  if (pending_.empty()) {
    loop_.KillTimer(SendTimer());
  } else {
    // The re-arm reads the interval as it is now, so a change made while keys are queued applies
    // from the next key on.
    loop_.SetTimer(SendTimer(), std::chrono::milliseconds(interval_), [this] { SendNext(); });
  }
}

}  // namespace quorvane::wizard
