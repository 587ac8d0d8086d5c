#pragma once
// The page that chooses the pause between two channel-digit keys sent to
// the set-top box. Its keypad sends the just-learned codes through the
// capture device, each press after the chosen pause, so the user can try
// the pause on the real box. The pause is a timer on the program's loop,
// so the window keeps painting while it runs; presses made meanwhile wait
// their turn, each one the pause after the key before it went out.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/keydb/KeyFile.h"
#include "platform/capture/CaptureApi.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/ComPtr.h"
#include "platform/loop/EventLoop.h"
#include "wizard/pages-interval/IntervalChoice.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane {
class LanguageTable;
}

namespace quorvane::wizard {

// The keypad's buttons: control id and the key position each one sends.
struct KeypadButton {
  int controlId;
  int position;
  std::string_view label;
};
inline constexpr std::array<KeypadButton, 14> kKeypadButtons = {{
    {1038, 0, "0"},
    {1105, 1, "1"},
    {1029, 2, "2"},
    {1030, 3, "3"},
    {1031, 4, "4"},
    {1032, 5, "5"},
    {1033, 6, "6"},
    {1034, 7, "7"},
    {1035, 8, "8"},
    {1036, 9, "9"},
    {1039, 12, "+100"},
    {1037, 13, "."},
    {1027, 11, "Power"},
    {1040, 10, "OK"},
}};

class IrSignalSpeed final : public WizardPage {
 public:
  using FinderFactory = std::function<std::unique_ptr<platform::CaptureDeviceFinder>()>;

  // Everything referenced outlives the page.
  IrSignalSpeed(const LanguageTable& texts, WizardPrompts& prompts, platform::EventLoop& loop,
                FinderFactory makeFinder);
  ~IrSignalSpeed() override;
  IrSignalSpeed(const IrSignalSpeed&) = delete;
  IrSignalSpeed& operator=(const IrSignalSpeed&) = delete;

  PageIndex index() const override { return PageIndex::kIrSignalSpeed; }
  // Loads the codes of the sheet's key file and opens the capture device.
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;
  // Leaving the page: the device is released and presses not yet sent are dropped.
  void OnKillActive(WizardSheetData& sheet) override;

  struct Texts {
    std::string intro;
    std::string currentInterval;
    std::string ms;
  };
  static Texts LoadTexts(const LanguageTable& texts);
  const std::array<std::string, kIntervalChoiceCount>& choiceTexts() const { return choiceTexts_; }

  // The choice list.
  int selectedIndex() const { return selectedIndex_; }
  // The user picked list item `index` (out of range: ignored). Returns
  // true when the sheet is to be repainted.
  bool SelectChoice(int index);
  // The custom value's edit box, its arrows and its "ms" label.
  bool customVisible() const { return customVisible_; }
  const std::string& editText() const { return editText_; }
  // One click of the arrows (negative: down). The custom value stays as it was.
  void StepArrows(int step);
  // The edit box lost the focus holding `text`. A whole number within the
  // bounds becomes the interval; otherwise the range message is shown and
  // false returned (the focus goes back to the edit box). Either way the
  // custom value becomes the interval.
  bool CommitEdit(std::string_view text);

  std::int32_t interval() const { return interval_; }
  std::int32_t customInterval() const { return customInterval_; }

  // The keypad.
  bool KeyEnabled(int position) const;
  // Sends the code of key `position` the interval after now (or after the
  // key pressed before it went out). Does nothing without a device.
  void PressKey(int position);
  bool deviceOpen() const { return static_cast<bool>(learning_); }
  std::size_t pendingKeys() const { return pending_.size(); }
  const keydb::KeyTable& codes() const { return codes_; }
  const std::string& keyFile() const { return keyFile_; }

 private:
  void WriteEdit();
  void OpenDevice();
  void ReleaseDevice();
  void SendNext();
  platform::EventLoop::TimerKey SendTimer() const;

  WizardPrompts& prompts_;
  platform::EventLoop& loop_;
  FinderFactory makeFinder_;
  const std::string deviceFailedText_;
  const std::array<std::string, kIntervalChoiceCount> choiceTexts_;

  std::int32_t interval_ = kIntervalInitial;
  std::int32_t customInterval_ = kIntervalInitial;
  int selectedIndex_ = 0;
  bool customVisible_ = false;
  std::string editText_;

  keydb::KeyTable codes_{};
  std::string keyFile_;
  bool dotEnabled_ = false;
  bool hundredEnabled_ = false;
  bool okEnabled_ = false;

  std::unique_ptr<platform::CaptureDeviceFinder> finder_;
  platform::ComPtr<platform::IRemoteLearning> learning_;
  std::deque<int> pending_;
};

}  // namespace quorvane::wizard
