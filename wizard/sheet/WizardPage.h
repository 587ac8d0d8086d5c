#pragma once
// The model of one wizard page: what the page shows and allows is decided
// here, and the view only shows it. The sheet calls these as the user
// moves through the wizard.

#include <optional>
#include <string>

#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::wizard {

// What Next or Back does after the page has had its say.
struct PageMove {
  // False: the wizard stays on this page.
  bool allowed = true;
  // Set: the wizard goes to this page and from there one further in the
  // same direction (how a page skips pages).
  std::optional<PageIndex> jumpFrom;
  // The step message the page posts before the move (direction, its id).
  std::optional<StepDirection> step;
};

// The wizard's message box (the skinned Yes/No or OK box of Keywise).
class WizardPrompts {
 public:
  virtual ~WizardPrompts() = default;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void ShowOk(const std::string& text) = 0;
};

class WizardPage {
 public:
  virtual ~WizardPage() = default;
  virtual PageIndex index() const = 0;
  int dialogId() const { return kPageDialogIds[static_cast<int>(index())]; }
  // The page becomes the current one; returns the wizard buttons to show.
  virtual unsigned OnSetActive(WizardSheetData& sheet) = 0;
  virtual PageMove OnWizardNext(WizardSheetData& sheet) = 0;
  virtual PageMove OnWizardBack(WizardSheetData& sheet) = 0;
  // Finish was pressed on this page; false keeps the wizard open.
  virtual bool OnWizardFinish(WizardSheetData& /*sheet*/) { return true; }
  // Cancel was pressed while this page is current: the sheet asks the
  // cancel question between these two calls (a page that captures stops
  // meanwhile, and goes on when the wizard does).
  virtual void OnCancelQuestion(WizardSheetData& /*sheet*/) {}
  virtual void OnCancelAnswered(WizardSheetData& /*sheet*/, bool /*wizardEnds*/) {}
  // The page stops being the current one (after a move was allowed, and
  // when the wizard ends): stop timers, let the device go.
  virtual void OnKillActive(WizardSheetData& /*sheet*/) {}
};

}  // namespace quorvane::wizard
