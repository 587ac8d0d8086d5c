/*
 * Runs one of the two key test pages. On activation it loads the learned codes into a table,
 * decides which keypad keys may send and opens the capture device. Press sends a slot's code
 * through that device, and Choose records the user's verdict in result_ and answered_, which
 * decide the buttons and whether Next may leave. Each way of leaving releases the device, and a
 * missing-keys verdict routes the wizard back to learning.
 */
#include "wizard/tests-pages/KeyTestPage.h"

#include <algorithm>

#include "platform/debug/DebugOutput.h"

namespace quorvane::wizard {

KeyTestPage::KeyTestPage(Kind kind, Services services)
    : kind_(kind), services_(std::move(services)), device_(services_.capture) {
  // The power test only sends Power; the channel test never does.
  for (int position = 0; position < keydb::kKeyPositionCount; ++position) {
    enabled_[static_cast<std::size_t>(position)] =
        kind_ == Kind::kPower ? position == keydb::kKeyPower : position != keydb::kKeyPower;
  }
}

PageIndex KeyTestPage::index() const {
  return kind_ == Kind::kPower ? PageIndex::kTestPowerKey : PageIndex::kTestConduction;
}

unsigned KeyTestPage::OnSetActive(WizardSheetData& sheet) {
  unsigned buttons = kButtonBack | kButtonNext;
  // A page passed earlier with a correct answer keeps Next; in any other state the user must
  // answer again.
  if (result_ != 1) {
    // The user has to answer before going on.
    checked_ = Answer::kNone;
    buttons = kButtonBack;
  }
  LoadCodes(sheet.modelFile);
  // The optional keys are decided anew on each visit from the sheet's answers: for example,
  // displayMode 1 enables the dot key and hundredKey 0 disables the hundred key.
  if (kind_ == Kind::kChannel) {
    enabled_[keydb::kKeyDot] = sheet.displayMode == 1;
    enabled_[keydb::kKeyHundred] = sheet.hundredKey != 0;
    enabled_[keydb::kKeyOk] = sheet.inputType == 1;
  }
  OpenDevice();
  return buttons;
}

void KeyTestPage::LoadCodes(const std::string& modelFile) {
  // A slot the file does not reach keeps its code, marked as no code.
  for (auto& slot : codes_) std::fill(slot.begin(), slot.begin() + 4, std::uint8_t{0});
  // Without a key file every slot stays marked as having no code.
  if (modelFile.empty()) return;
  const auto filled = keydb::FillKeyTableFromFile(modelFile, codes_);
  // An unreadable file is only logged, and the page still opens with the cleared table.
  if (!filled) {
    platform::DebugOutput("Keywise: key file not readable for the test: " + filled.error().message);
  }
}

void KeyTestPage::OpenDevice() {
  const DeviceOpen opened = device_.Open();
  if (opened == DeviceOpen::kNoFinder) {
    // Yes/No as the page always asked; the answer changes nothing.
    (void)services_.prompts.AskYesNo(services_.texts.Text("LAB", "LAB_CHECK_DEVICE_ADVANCE"));
  } else if (opened != DeviceOpen::kOpened) {
    // Any failure other than a missing finder is only logged, with the result's numeric value.
    platform::DebugOutput("Keywise: no capture device for the key test (" + std::to_string(static_cast<int>(opened)) +
                          ")");
  }
}

bool KeyTestPage::Press(int position) {
  if (position < 0 || position >= keydb::kKeyPositionCount || !KeyEnabled(position) || !device_.IsOpen()) {
    return false;
  }
  const keydb::KeyCode& code = codes_[static_cast<std::size_t>(position)];
  // The whole fixed-size slot goes to the device, and the platform's status check decides whether
  // sending succeeded.
  return platform::Succeeded(device_.learning()->SendIRCode(code.data(), static_cast<std::int32_t>(code.size())));
}

unsigned KeyTestPage::Choose(Answer answer) {
  // With no radio checked, Next stays only if an answer was given or an earlier pass was kept.
  if (answer == Answer::kNone) return result_ == 1 || answered_ ? (kButtonBack | kButtonNext) : kButtonBack;
  checked_ = answer;
  answered_ = true;
  result_ = answer == Answer::kCorrect ? 1 : 0;
  return kButtonBack | kButtonNext;
}

PageMove KeyTestPage::OnWizardNext(WizardSheetData& sheet) {
  // With no answer and no earlier pass, the page stays.
  if (!answered_ && result_ != 1) return PageMove{false, std::nullopt, std::nullopt};
  sheet.testResult = result_;
  device_.Release();
  if (result_ == 0) {
    // Clearing answered_ makes the page ask again after relearning. The target kConfirmInput has
    // index 6, and a Next step from it lands on index 7, kBeforeLearning.
    answered_ = false;
    // One page before the preparation page: the wizard goes one further.
    return PageMove{true, PageIndex::kConfirmInput, StepDirection::kNext};
  }
  return PageMove{true, std::nullopt, StepDirection::kNext};
}

PageMove KeyTestPage::OnWizardBack(WizardSheetData& /*sheet*/) {
  // Back, Next and leaving the page otherwise each release the device, whichever way the page is
  // left.
  device_.Release();
  return PageMove{true, std::nullopt, StepDirection::kBack};
}

void KeyTestPage::OnKillActive(WizardSheetData& /*sheet*/) { device_.Release(); }

bool KeyTestPage::KeyEnabled(int position) const {
  return position >= 0 && position < keydb::kKeyPositionCount && enabled_[static_cast<std::size_t>(position)];
}

std::string KeyTestPage::introText() const { return services_.texts.Text("LAB", "LAB_TEST_1"); }

std::string KeyTestPage::taskText() const {
  return services_.texts.Text("LAB", kind_ == Kind::kPower ? "LAB_TEST_5" : "LAB_TEST_2");
}

std::string KeyTestPage::correctText() const { return services_.texts.Text("LAB", "LAB_TEST_3"); }

std::string KeyTestPage::missingText() const { return services_.texts.Text("LAB", "LAB_TEST_4"); }

}  // namespace quorvane::wizard
