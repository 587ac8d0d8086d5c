/*
 * Shows the wizard's prompts. Each call builds a message box model of the wizard variant, loads
 * the button texts from the language table and the given text, and runs the view modally over the
 * active modal widget or, failing that, the active window.
 */
#include "wizard/ui/WizardMessagePrompts.h"

#include <QApplication>

#include "common/msgbox/MessageBoxModel.h"
#include "common/msgbox/MessageBoxVariant.h"
#include "common/ui/MessageBoxView.h"

namespace quorvane::ui {

int WizardMessagePrompts::Run(int mode, const std::string& text) {
  MessageBoxModel model(MessageBoxVariant::Wizard, MessageBoxModeFromNumber(mode));
  model.LoadButtonTexts(texts_);
  model.SetText(text);
  QWidget* over = QApplication::activeModalWidget();
  // With neither present, the box has no parent.
  if (over == nullptr) over = QApplication::activeWindow();
  MessageBoxView view(model, MessageBoxBackgroundPath(MessageBoxVariant::Wizard, dataFolder_), over);
  return view.Run();
}

// A yes is only the accepted result; any other result of the box counts as no.
bool WizardMessagePrompts::AskYesNo(const std::string& text) { return Run(0, text) == kMessageBoxAccepted; }

void WizardMessagePrompts::ShowOk(const std::string& text) { (void)Run(1, text); }

}  // namespace quorvane::ui
