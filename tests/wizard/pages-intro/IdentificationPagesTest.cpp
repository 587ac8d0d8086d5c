// The welcome, remote preparation, naming and preparation-for-learning
// pages: the user's database folder on first run, the wizard buttons, the
// names written into the sheet and the texts with their product name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "tests/support/TempDir.h"
#include "wizard/pages-intro/IdentificationPages.h"
#include "wizard/pages-intro/PageText.h"

namespace quorvane::wizard {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a test can write into a folder that does not exist yet; the
// temporary stream writes the bytes unchanged and closes at the end of the statement.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the whole file as bytes; a file that cannot be opened yields an empty string, which the
// tests compare like any other content.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each test gets its own temporary folder, with the machine and user settings, the installed
// catalogue and the user's home all inside it, plus an empty sheet.
class IdentificationPagesTest : public ::testing::Test {
 protected:
  // A constructor cannot use ASSERT_*, so the language path is only checked with EXPECT_TRUE;
  // without the environment variable the folder is taken relative to the working directory.
  IdentificationPagesTest() {
    // Texts from the shipped files, so translations are seen as the user sees them.
    const char* source = std::getenv("QUORVANE_SOURCE_DIR");
    const std::string langFolder = std::string(source != nullptr ? source : ".") + "/data/lang";
    EXPECT_TRUE(store_.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, langFolder));
  }

  // Puts a machine-wide catalogue in place and records its folder as the machine DBPath; on a
  // first run the welcome page copies this file into the user's folder.
  void InstallCatalogue() {
    WriteFile(machineDb_ + "/BoxInfo.xml", "installed catalogue");
    ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "DBPath", machineDb_));
  }

  // Writes the user's language code; the tests call this before loading texts or building pages so
  // those see it.
  void UseLanguage(std::string_view code) {
    ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, code));
  }

  // Members are built in declaration order, so dir_ must come before every member that asks it for
  // a path.
  quorvane::testing::TempDir dir_;
  SettingsStore store_{platform::RegistryLocations{dir_.File("machine"), dir_.File("config")}};
  LanguageTable texts_{store_};
  // Only a path at first; nothing is written there until InstallCatalogue.
  std::string machineDb_ = dir_.File("share/quorvane/db");
  std::string localAppData_ = dir_.File("home/.local/share");
  // The welcome page's user folder is the program's folder under the first of these,
  // localAppData_.
  keydb::UserFolders folders_{localAppData_, dir_.File("home/Documents")};
  WizardSheetData sheet_;
};

// Traces both runs: with no user DBPath the page creates the folder, copies the machine catalogue
// and records the folder; the second run finds the DBPath and copies nothing, so the user's edit
// survives a newer machine file.
TEST_F(IdentificationPagesTest, FirstRunMakesTheUserFolderAndLaterRunsKeepAnEditedCatalogue) {
  InstallCatalogue();
  const std::string userFolder = localAppData_ + "/Quorvane";
  // Precondition for the first-run case: the user hive has no DBPath yet.
  ASSERT_FALSE(store_.ReadString(Hive::CurrentUser, kQuorvaneKeyPath, "DBPath"));

  {
    // The page lives only inside this block; the checks after it show that building it left the
    // value and the copy behind.
    IrLearningWelcomePage welcome(store_, texts_, folders_);
    EXPECT_EQ(welcome.userFolder(), userFolder);
  }
  EXPECT_EQ(store_.ReadString(Hive::CurrentUser, kQuorvaneKeyPath, "DBPath"), userFolder);
  EXPECT_EQ(ReadFile(userFolder + "/BoxInfo.xml"), "installed catalogue");

  // Simulates both an edited user copy and a newer installed catalogue, the case where an
  // overwrite would show.
  WriteFile(userFolder + "/BoxInfo.xml", "edited by the user");
  WriteFile(machineDb_ + "/BoxInfo.xml", "newer installed catalogue");
  IrLearningWelcomePage again(store_, texts_, folders_);
  EXPECT_EQ(again.userFolder(), userFolder);
  EXPECT_EQ(ReadFile(userFolder + "/BoxInfo.xml"), "edited by the user");
}

// A DBPath already in the user hive wins: the page reports it, creates no default folder and
// copies nothing into the existing one.
TEST_F(IdentificationPagesTest, AnExistingDbPathIsLeftAsItIs) {
  InstallCatalogue();
  const std::string elsewhere = dir_.File("elsewhere");
  ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kQuorvaneKeyPath, "DBPath", elsewhere));
  IrLearningWelcomePage welcome(store_, texts_, folders_);
  EXPECT_EQ(welcome.userFolder(), elsewhere);
  EXPECT_FALSE(fs::exists(localAppData_ + "/Quorvane"));
  EXPECT_FALSE(fs::exists(elsewhere + "/BoxInfo.xml"));
}

// With no machine DBPath there is nothing to copy, yet the default folder is still created and
// reported.
TEST_F(IdentificationPagesTest, WithoutAnInstalledCatalogueTheFolderStaysEmpty) {
  IrLearningWelcomePage welcome(store_, texts_, folders_);
  EXPECT_EQ(welcome.userFolder(), localAppData_ + "/Quorvane");
  EXPECT_TRUE(fs::is_directory(localAppData_ + "/Quorvane"));
  EXPECT_FALSE(fs::exists(localAppData_ + "/Quorvane/BoxInfo.xml"));
}

// Shared rules of the four pages: each reports its index and dialog id, returns its buttons on
// entry and, by default, lets Next and Back go one plain step with no jump.
TEST_F(IdentificationPagesTest, ButtonsAndStepsOfEveryPage) {
  IrLearningWelcomePage welcome(store_, texts_, folders_);
  GetReadyPage getReady;
  InputNamePage name(texts_);
  BeforeLearningPage before;
  struct Case {
    WizardPage* page;
    PageIndex index;
    int dialog;
    // Bit set of kButton* flags expected from OnSetActive.
    unsigned buttons;
  };
  const std::vector<Case> cases = {
      {&welcome, PageIndex::kWelcome, 101, kButtonNext},
      {&getReady, PageIndex::kGetReady, 139, kButtonBack | kButtonNext},
      {&name, PageIndex::kInputName, 140, kButtonBack},  // nothing typed yet
      {&before, PageIndex::kBeforeLearning, 141, kButtonBack | kButtonNext},
  };
  for (const Case& c : cases) {
    // Labels any failure with the dialog id of the row.
    SCOPED_TRACE(c.dialog);
    EXPECT_EQ(c.page->index(), c.index);
    EXPECT_EQ(c.page->dialogId(), c.dialog);
    EXPECT_EQ(c.page->OnSetActive(sheet_), c.buttons);
    const PageMove next = c.page->OnWizardNext(sheet_);
    EXPECT_TRUE(next.allowed);
    // No jumpFrom means the sheet takes an ordinary step instead of moving on as if from another
    // page.
    EXPECT_FALSE(next.jumpFrom);
    EXPECT_EQ(next.step, StepDirection::kNext);
    const PageMove back = c.page->OnWizardBack(sheet_);
    EXPECT_TRUE(back.allowed);
    EXPECT_FALSE(back.jumpFrom);
    EXPECT_EQ(back.step, StepDirection::kBack);
  }
}

// The buttons follow the current text: Next whenever it has at least one character, a lone blank
// included, and never for an empty string.
TEST_F(IdentificationPagesTest, NextOnTheNamingPageOnlyWhileTheNameHasACharacter) {
  InputNamePage name(texts_);
  EXPECT_EQ(name.OnSetActive(sheet_), kButtonBack);
  struct Edit {
    std::string text;
    unsigned buttons;
  };
  const std::vector<Edit> edits = {
      {"C", kButtonBack | kButtonNext}, {"Ca", kButtonBack | kButtonNext}, {"", kButtonBack},
      {" ", kButtonBack | kButtonNext},  // a blank is a character
      {"", kButtonBack},                 {"Kabelbox Küche", kButtonBack | kButtonNext},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.text);
    // Each edit returns the buttons for the new text, so the caller can update them at once.
    EXPECT_EQ(name.OnNameChanged(edit.text), edit.buttons);
  }
  // Coming back to the page shows the name typed before, with Next.
  EXPECT_EQ(name.name(), "Kabelbox Küche");
  EXPECT_EQ(name.OnSetActive(sheet_), kButtonBack | kButtonNext);
}

// For each language the welcome page's Next writes the localized not-listed brand and clears
// useDatabase; the naming page's Next writes the localized user-defined brand and the name exactly
// as typed.
TEST_F(IdentificationPagesTest, TheBoxIsAlwaysUserDefined) {
  struct Case {
    std::string language;
    std::string notListed;
    std::string userDefined;
  };
  const std::vector<Case> cases = {
      {"rcenu", "Not listed", "User Defined"},
      {"rcger", "Nicht aufgeführt", "Benutzerdefiniert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    UseLanguage(c.language);
    // A fresh sheet per language, so one row's values cannot carry into the next.
    WizardSheetData sheet;
    sheet.useDatabase = 1;  // whatever was there before
    IrLearningWelcomePage welcome(store_, texts_, folders_);
    InputNamePage name(texts_);
    (void)welcome.OnWizardNext(sheet);
    EXPECT_EQ(sheet.brandName, c.notListed);
    EXPECT_EQ(sheet.useDatabase, 0);

    // Typed as is: blanks, slashes and letters outside ASCII are kept.
    (void)name.OnNameChanged(" Sat/Box 2 ü ");
    (void)name.OnWizardNext(sheet);
    EXPECT_EQ(sheet.brandName, c.userDefined);
    EXPECT_EQ(sheet.deviceName, " Sat/Box 2 ü ");
    // Back writes nothing.
    (void)name.OnNameChanged("changed");
    (void)name.OnWizardBack(sheet);
    EXPECT_EQ(sheet.deviceName, " Sat/Box 2 ü ");
  }
}

// Back is tried first, so the flag is shown to stay false until Next sets it.
TEST_F(IdentificationPagesTest, OnlyNextFromThePreparationPageStartsLearningAfresh) {
  BeforeLearningPage before;
  (void)before.OnWizardBack(sheet_);
  EXPECT_FALSE(sheet_.startAfresh);
  (void)before.OnWizardNext(sheet_);
  EXPECT_TRUE(sheet_.startAfresh);
}

// Loads the English texts from the shipped files, with the product name and distance filled in,
// then checks pieces of the German ones.
TEST_F(IdentificationPagesTest, TextsCarryTheProductNameAndDistance) {
  // LoadTexts and LoadText are static and read only through the table, so they give the current
  // language's text without a page.
  const auto welcome = IrLearningWelcomePage::LoadTexts(texts_);
  EXPECT_EQ(welcome.title, "Welcome");
  EXPECT_EQ(welcome.intro,
            "The IR Learning tool will help Q310 change channel on a satellite or cable TV set top box by "
            "transmitting channel number to the box via an IR blaster cable.");
  EXPECT_EQ(welcome.boot, "3. Boot all devices.");
  EXPECT_EQ(BeforeLearningPage::LoadText(texts_),
            "Please hold your set top box remote control as close to the IR sensor on the Q310 as possible. (The "
            "IR sensor only works within 10-cm distance.)");
  EXPECT_EQ(InputNamePage::LoadTexts(texts_).nameLabel, "Name");

  // The same texts_ object is reused; the next loads already return German, so the language is
  // read at load time.
  UseLanguage("rcger");
  EXPECT_NE(IrLearningWelcomePage::LoadTexts(texts_).intro.find("kann Q310 den Kanal"), std::string::npos);
  EXPECT_NE(BeforeLearningPage::LoadText(texts_).find("von 10 cm"), std::string::npos);
}

// Each %s or %d takes the next value in order, %% gives one percent sign, and everything else
// (other conversions, places left over, a trailing %) is copied as it stands; e.g. "%s %s %s" with
// {"a"} gives "a %s %s".
TEST(FillPlacesTest, PlacesTakeTheValuesInOrderAndNothingElseIsInterpreted) {
  struct Case {
    std::string text;
    std::vector<std::string> values;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"%s(%s)", {"Short", "Suggested"}, "Short(Suggested)"},
      {"on the %s within %s-cm", {"Q310", "10"}, "on the Q310 within 10-cm"},
      {"between %d and %d.", {"100", "2000"}, "between 100 and 2000."},
      // A hostile language file: more places than values, printf's other
      // conversions, a trailing percent sign.
      {"%s %s %s", {"a"}, "a %s %s"},
      {"%n%x%p %s", {"v"}, "%n%x%p v"},
      {"100%% sure, %s", {"yes"}, "100% sure, yes"},
      {"ends in %", {}, "ends in %"},
      // Values are copied, never read for places themselves.
      {"%s and %s", {"%s", "x"}, "%s and x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string result;
    // FillPlaces takes a brace list, so each count gets its own call; no row has more than two
    // values, so the default branch passes exactly two.
    switch (c.values.size()) {
      case 0:
        result = FillPlaces(c.text, {});
        break;
      case 1:
        result = FillPlaces(c.text, {c.values[0]});
        break;
      default:
        result = FillPlaces(c.text, {c.values[0], c.values[1]});
        break;
    }
    EXPECT_EQ(result, c.expected);
  }
}

}  // namespace
}  // namespace quorvane::wizard
