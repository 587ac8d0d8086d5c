#pragma once
// The four pages that frame the learning: welcome, preparing the remote
// control, naming the box and preparing for learning. The box is always
// registered as a user-defined box, never one taken from the catalogue.

#include <string>
#include <string_view>

#include "common/keydb/DatabaseFolders.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane {
class LanguageTable;
class SettingsStore;
}  // namespace quorvane

namespace quorvane::wizard {

// The product name the page texts put in for "%s".
std::string ProductName(const LanguageTable& texts);

class IrLearningWelcomePage final : public WizardPage {
 public:
  // Built with the sheet: on the user's first run this makes the user's
  // database folder, records it as the user's `DBPath` and copies the
  // installed catalogue into it (an existing copy is kept).
  // Next names the brand from `texts`.
  IrLearningWelcomePage(const SettingsStore& store, const LanguageTable& texts, const keydb::UserFolders& folders);

  PageIndex index() const override { return PageIndex::kWelcome; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;

  struct Texts {
    std::string title;  // in the title font
    std::string intro;
    std::string connect;
    std::string plugIn;
    std::string boot;
  };
  static Texts LoadTexts(const LanguageTable& texts);

  // The folder prepared at construction; empty when none could be made.
  const std::string& userFolder() const { return userFolder_; }

 private:
  const LanguageTable& texts_;
  std::string userFolder_;
};

class GetReadyPage final : public WizardPage {
 public:
  PageIndex index() const override { return PageIndex::kGetReady; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;

  static std::string LoadText(const LanguageTable& texts);
};

class InputNamePage final : public WizardPage {
 public:
  // The brand name comes from the language table on Next.
  explicit InputNamePage(const LanguageTable& texts) : texts_(texts) {}

  PageIndex index() const override { return PageIndex::kInputName; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;

  // The edit now holds `text`; returns the wizard buttons to show.
  unsigned OnNameChanged(std::string_view text);
  // The edit's text, kept while the wizard runs so that coming back shows it.
  const std::string& name() const { return name_; }

  struct Texts {
    std::string prompt;
    std::string nameLabel;
  };
  static Texts LoadTexts(const LanguageTable& texts);

 private:
  unsigned Buttons() const;

  const LanguageTable& texts_;
  std::string name_;
};

class BeforeLearningPage final : public WizardPage {
 public:
  PageIndex index() const override { return PageIndex::kBeforeLearning; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;

  static std::string LoadText(const LanguageTable& texts);
};

}  // namespace quorvane::wizard
