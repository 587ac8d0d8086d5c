#pragma once
// The key learning page (CLearningPage, dialog 142): one row per key the
// box needs; each key is pressed twice at the capture device's IR sensor
// and accepted when both presses are the same key and no other stored key
// has that code. On Next the key set goes to a key file named through the
// user's box catalogue.
//
// The sensor is polled by loop timers (IDT_LEARN, IDT_RELEARN, 500 ms) and
// every wait (the pause before the sensor is armed again, the wait for a
// capture application to close) is a loop timer too, so the GUI thread
// never blocks. The device is given up after a bounded number of failed
// attempts, with the "check your device" box, instead of retrying forever.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/keydb/DatabaseFolders.h"
#include "common/keydb/KeyList.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/loop/EventLoop.h"
#include "wizard/learning/LearningDevice.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane::wizard {

class LearningPage final : public WizardPage {
 public:
  static constexpr std::uint64_t kLearnTimer = 1224;    // IDT_LEARN
  static constexpr std::uint64_t kRelearnTimer = 1225;  // IDT_RELEARN
  static constexpr std::uint64_t kWaitTimer = 1226;     // one pause or wait at a time
  static constexpr std::chrono::milliseconds kTickInterval{500};
  static constexpr std::chrono::milliseconds kRearmPause{500};
  static constexpr std::chrono::milliseconds kCloseWait{2000};
  // Failed device calls in a row before the device counts as gone.
  static constexpr int kMaxDeviceFailures = 5;

  // The capture applications asked to close when they hold the device.
  static constexpr const char* kCaptureModuleClass = "@#CCaptureModuleMainWindow#@";
  static constexpr const char* kDvdPlayerClass = "TotalMedia2FDVDPlayerFrame";

  struct Services {
    const SettingsStore& store;
    const LanguageTable& texts;
    platform::EventLoop& loop;
    WizardPrompts& prompts;
    CaptureFactories capture;
    OutsideWindowPoster postToWindow;
    keydb::UserFolders folders;
  };

  // What the view hears about; every member may be empty.
  struct Listener {
    std::function<void()> changed;          // rows, selection or message line
    std::function<void(unsigned)> buttons;  // wizard buttons to show now
    std::function<void()> scrollDown;       // scroll the list one step down
    std::function<void()> endWizard;        // end the wizard as cancelled
  };

  enum class Capture { kFirst, kSecond };

  struct Row {
    int position = 0;  // key position (0-9 digits, 10 OK, 11 Power, 12 +100, 13 dot)
    std::string label;
    std::string first;  // "O" once captured, the waiting dots meanwhile
    std::string second;
    std::string result;  // "V" once accepted
  };

  // Brings the plug-in folder up to date and finds the database folder.
  explicit LearningPage(Services services);
  ~LearningPage() override;
  LearningPage(const LearningPage&) = delete;
  LearningPage& operator=(const LearningPage&) = delete;

  void SetListener(Listener listener) { listener_ = std::move(listener); }

  PageIndex index() const override { return PageIndex::kLearning; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;
  // Stops the timers and releases the device (leaving, or before the
  // cancel question).
  void OnKillActive(WizardSheetData& sheet) override;
  // The cancel question: learning stops while it is open (no key is taken
  // in the meantime) and goes on where it stopped when the user stays.
  void OnCancelQuestion(WizardSheetData& sheet) override { OnKillActive(sheet); }
  void OnCancelAnswered(WizardSheetData& /*sheet*/, bool wizardEnds) override {
    if (!wizardEnds) OnCancelDeclined();
  }
  // The user declined to cancel: learning goes on where it stopped.
  void OnCancelDeclined();
  // A double click on a list row: learn that key again.
  void OnRowDoubleClicked(int row);

  // What the view shows.
  std::string instructionText() const;
  std::vector<std::string> columnTitles() const;
  static constexpr double kColumnFractions[4] = {0.19, 0.3, 0.3, 0.19};
  const std::vector<Row>& rows() const { return rows_; }
  int selectedRow() const { return selectedRow_; }
  bool messageShown() const { return different_; }
  std::string messageText() const;
  int visibleRows() const { return visibleRows_; }

  // State, for the view and tests.
  int rowCount() const { return static_cast<int>(rows_.size()); }
  int acceptedCount() const { return accepted_; }
  bool complete() const { return complete_; }
  bool dirty() const { return dirty_; }
  bool deviceOpen() const { return device_.IsOpen(); }
  bool relearnRunning() const { return relearnRunning_; }
  Capture phase() const { return phase_; }
  const keydb::CRemoteKeyList& keySet() const { return keySet_; }
  const std::string& dataFolder() const { return dataFolder_; }
  const std::string& modelFile() const { return modelFile_; }

 private:
  enum class Timer { kLearn, kRelearn };
  // What a prompt interrupted, to take up again afterwards.
  enum class Interrupted { kNothing, kTimer, kArming };

  std::uintptr_t owner() const { return reinterpret_cast<std::uintptr_t>(this); }
  std::uint64_t TimerId(Timer timer) const { return timer == Timer::kLearn ? kLearnTimer : kRelearnTimer; }

  void LetDeviceGo();
  void BuildRows();
  void ResetLearning();
  void OpenDevice();

  // StartLearning, recovering the device while it fails; then the timer.
  void Arm(Timer timer);
  // Waits the re-arm pause, then Arm.
  void ArmAfterPause(Timer timer);
  void StartTimer(Timer timer);
  void StopTimer(Timer timer);
  Interrupted Suspend();
  void Resume(Interrupted what);
  void StopAll();

  // RecoverDevice: the busy check with the resource-conflict question.
  // `done` gets whether the last device call succeeded; not called when
  // the user ended the wizard.
  void Recover(Timer timer, std::function<void(bool)> done);
  void CheckOccupied(Timer timer, platform::ComPtr<platform::ITeskUSBHDAPI> api, std::function<void(bool)> done);
  // A device call failed: recover, and give the device up after too many.
  void DeviceFailed(Timer timer);
  void GiveUpDevice();

  void LearnTick();
  void RelearnTick();
  void FirstCapture(const keydb::KeyCode& code, int row, std::int32_t exceptId);
  // Second press of `row`: returns true when the key was accepted.
  bool SecondCapture(const keydb::KeyCode& code, int row, std::int32_t exceptId);
  void Mismatch(int row);
  void AcceptNew(const keydb::KeyCode& code);
  void ReplaceRecord(std::int32_t id, const keydb::KeyCode& code);
  // The list index of the first stored record that is the same key as
  // `code`, skipping the record with key id `exceptId`; -1 when none.
  int FindAssigned(const keydb::KeyCode& code, std::int32_t exceptId) const;
  void ShowAssigned(int listIndex);
  bool Same(const keydb::KeyCode& a, const keydb::KeyCode& b) const;
  void HideMessage();
  void ProgressMark(std::string& cell);
  void ClearCells(int row);
  void SetButtons(unsigned buttons);
  void Changed();

  Services services_;
  Listener listener_;
  LearningDevice device_;

  std::string deviceName_;
  std::string dataFolder_;
  std::string cataloguePath_;
  std::string modelFile_;

  bool okKey_ = false;
  bool hundredKey_ = false;
  bool dotKey_ = false;
  std::vector<Row> rows_;
  keydb::CRemoteKeyList keySet_;
  int accepted_ = 0;
  Capture phase_ = Capture::kFirst;
  keydb::KeyCode first_{};
  keydb::KeyCode second_{};
  bool hasPair_ = false;
  keydb::KeyCode pairFirst_{};
  keydb::KeyCode pairSecond_{};
  bool stale_ = false;
  int progress_ = 1;
  int visibleRows_ = 6;
  bool scrollPending_ = true;
  int selectedRow_ = 0;
  bool complete_ = false;
  bool dirty_ = false;
  bool different_ = false;

  bool relearnRunning_ = false;
  int relearnRow_ = -1;
  Capture relearnPhase_ = Capture::kFirst;
  Interrupted paused_ = Interrupted::kNothing;

  bool learnTimerOn_ = false;
  bool armPending_ = false;  // a re-arm pause of IDT_LEARN is running
  bool recovering_ = false;
  int deviceFailures_ = 0;
  bool ended_ = false;
};

}  // namespace quorvane::wizard
