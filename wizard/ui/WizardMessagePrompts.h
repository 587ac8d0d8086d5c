#pragma once
// The wizard's message box (CMsgDlg): the skinned box of the Keywise
// variant, with its button texts from the current language, shown modally
// over the window that is active.

#include <string>

#include "common/lang/LanguageTable.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane::ui {

class WizardMessagePrompts final : public wizard::WizardPrompts {
 public:
  // The background picture comes from `dataFolder`.
  WizardMessagePrompts(const LanguageTable& texts, std::string dataFolder)
      : texts_(texts), dataFolder_(std::move(dataFolder)) {}

  bool AskYesNo(const std::string& text) override;
  void ShowOk(const std::string& text) override;

 private:
  int Run(int mode, const std::string& text);

  const LanguageTable& texts_;
  std::string dataFolder_;
};

}  // namespace quorvane::ui
