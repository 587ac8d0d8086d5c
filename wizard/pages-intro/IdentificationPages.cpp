/*
 * Implements the four pages around learning: each returns its wizard buttons from OnSetActive and
 * an allowed move with a step direction from Next and Back, and its static LoadTexts or LoadText
 * reads section LAB strings, filling %s places through FillPlaces. The welcome page and
 * InputNamePage write the brand name into the sheet, the welcome page also clears useDatabase,
 * InputNamePage copies the typed name and BeforeLearningPage sets startAfresh. Because every move
 * carries a step direction, the sheet handles a step message after each one.
 */
#include "wizard/pages-intro/IdentificationPages.h"

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "wizard/pages-intro/PageText.h"

namespace quorvane::wizard {
namespace {

constexpr std::string_view kSection = "LAB";

// An allowed move with no jump: the sheet goes to the neighbouring added page in table order, then
// handles the step message with `direction`.
PageMove Step(StepDirection direction) { return PageMove{true, std::nullopt, direction}; }

}  // namespace

// Read again on each call from whichever table is passed, so it follows that table's language.
std::string ProductName(const LanguageTable& texts) { return texts.Text(kSection, "LAB_PRODUCT_NAME"); }

// ---- Welcome ----------------------------------------------------------------

IrLearningWelcomePage::IrLearningWelcomePage(const SettingsStore& store, const LanguageTable& texts,
                                             const keydb::UserFolders& folders)
    : texts_(texts), userFolder_(keydb::EnsureUserDatabaseFolder(store, folders)) {}

// Next only: the welcome page shows no Back button.
unsigned IrLearningWelcomePage::OnSetActive(WizardSheetData&) { return kButtonNext; }

PageMove IrLearningWelcomePage::OnWizardNext(WizardSheetData& sheet) {
  sheet.brandName = texts_.Text(kSection, "LAB_NOT_LISTED");
  // Set to 0 on every Next, so a value left from an earlier pass does not survive the welcome
  // page.
  sheet.useDatabase = 0;
  return Step(StepDirection::kNext);
}

// The first page has no Back; the sheet never asks, but answer as every page does.
PageMove IrLearningWelcomePage::OnWizardBack(WizardSheetData&) { return Step(StepDirection::kBack); }

IrLearningWelcomePage::Texts IrLearningWelcomePage::LoadTexts(const LanguageTable& texts) {
  return Texts{
      texts.Text(kSection, "LAB_WELCOME_1"),
      FillPlaces(texts.Text(kSection, "LAB_WELCOME_2"), {ProductName(texts)}),
      texts.Text(kSection, "LAB_WELCOME_3"),
      texts.Text(kSection, "LAB_WELCOME_4"),
      texts.Text(kSection, "LAB_WELCOME_5"),
  };
}

// ---- Preparing the remote control -------------------------------------------

unsigned GetReadyPage::OnSetActive(WizardSheetData&) { return kButtonBack | kButtonNext; }
PageMove GetReadyPage::OnWizardNext(WizardSheetData&) { return Step(StepDirection::kNext); }
PageMove GetReadyPage::OnWizardBack(WizardSheetData&) { return Step(StepDirection::kBack); }

std::string GetReadyPage::LoadText(const LanguageTable& texts) { return texts.Text(kSection, "LAB_GETREADY_1"); }

// ---- Naming the box ---------------------------------------------------------

unsigned InputNamePage::Buttons() const { return name_.empty() ? kButtonBack : kButtonBack | kButtonNext; }

// The buttons depend only on name_, which outlives leaving the page, so coming back shows Next
// again when a name was typed.
unsigned InputNamePage::OnSetActive(WizardSheetData&) { return Buttons(); }

unsigned InputNamePage::OnNameChanged(std::string_view text) {
  // Stored even when empty; Buttons then drops Next, so the wizard cannot go on without a name.
  name_ = std::string(text);
  return Buttons();
}

PageMove InputNamePage::OnWizardNext(WizardSheetData& sheet) {
  // Used as typed: the registration and the key file name take it as it is.
  sheet.deviceName = name_;
  // Always the user-defined label, which replaces the not-listed label the welcome page wrote.
  sheet.brandName = texts_.Text(kSection, "LAB_USER_DEFINED");
  return Step(StepDirection::kNext);
}

PageMove InputNamePage::OnWizardBack(WizardSheetData&) { return Step(StepDirection::kBack); }

InputNamePage::Texts InputNamePage::LoadTexts(const LanguageTable& texts) {
  return Texts{texts.Text(kSection, "LAB_INPUTNAME_1"), texts.Text(kSection, "LAB_INPUTNAME_2")};
}

// ---- Preparing for learning -------------------------------------------------

unsigned BeforeLearningPage::OnSetActive(WizardSheetData&) { return kButtonBack | kButtonNext; }

PageMove BeforeLearningPage::OnWizardNext(WizardSheetData& sheet) {
  // The learning page then drops every key learned before (also after a
  // failed test sent the user back here).
  sheet.startAfresh = true;
  return Step(StepDirection::kNext);
}

PageMove BeforeLearningPage::OnWizardBack(WizardSheetData&) { return Step(StepDirection::kBack); }

std::string BeforeLearningPage::LoadText(const LanguageTable& texts) {
  // Two values: the product name for the first place and the LAB_BEFORELEARN_2 text for the
  // second; a third place would stay as written.
  return FillPlaces(texts.Text(kSection, "LAB_BEFORELEARN_1"),
                    {ProductName(texts), texts.Text(kSection, "LAB_BEFORELEARN_2")});
}

}  // namespace quorvane::wizard
