#pragma once
// The two test pages after learning: the power test (CTestPowerKey, dialog
// 189) and the channel change test (CTestConductionPage, dialog 137). An
// on-screen keypad sends the learned codes through the capture device, and
// the user answers whether the box did what the keys said. "Some keys are
// missing." sends the wizard back to the preparation page, so that the
// learning is done again from the start.

#include <array>
#include <string>

#include "common/keydb/KeyFile.h"
#include "common/lang/LanguageTable.h"
#include "wizard/learning/LearningDevice.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane::wizard {

class KeyTestPage : public WizardPage {
 public:
  enum class Kind { kPower, kChannel };
  enum class Answer { kNone, kCorrect, kMissing };

  struct Services {
    const LanguageTable& texts;
    WizardPrompts& prompts;
    CaptureFactories capture;
  };

  KeyTestPage(Kind kind, Services services);
  ~KeyTestPage() override = default;

  PageIndex index() const override;
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;
  void OnKillActive(WizardSheetData& sheet) override;

  // A keypad button of key position 0..13: sends the key's code at once.
  // False when nothing was sent (button disabled, no device, device refused).
  bool Press(int position);
  // One of the two answer radios; returns the wizard buttons to show.
  unsigned Choose(Answer answer);

  Kind kind() const { return kind_; }
  bool KeyEnabled(int position) const;
  Answer checked() const { return checked_; }
  int result() const { return result_; }
  bool answered() const { return answered_; }
  bool deviceOpen() const { return device_.IsOpen(); }
  const keydb::KeyTable& codes() const { return codes_; }

  // Control ids of the two answer radios.
  int correctRadioId() const { return kind_ == Kind::kPower ? 1110 : 1025; }
  int missingRadioId() const { return kind_ == Kind::kPower ? 1111 : 1026; }

  std::string introText() const;    // 1058
  std::string taskText() const;     // 1046
  std::string correctText() const;  // 1059
  std::string missingText() const;  // 1060

 private:
  void LoadCodes(const std::string& modelFile);
  void OpenDevice();

  Kind kind_;
  Services services_;
  LearningDevice device_;
  keydb::KeyTable codes_{};
  std::array<bool, keydb::kKeyPositionCount> enabled_{};
  Answer checked_ = Answer::kNone;
  bool answered_ = false;
  int result_ = 0;
};

// The two pages by their classes' names.
class CTestPowerKey final : public KeyTestPage {
 public:
  explicit CTestPowerKey(Services services) : KeyTestPage(Kind::kPower, std::move(services)) {}
};

class CTestConductionPage final : public KeyTestPage {
 public:
  explicit CTestConductionPage(Services services) : KeyTestPage(Kind::kChannel, std::move(services)) {}
};

}  // namespace quorvane::wizard
