/*
 * Tests MessageBoxModel, the state behind both message box variants. It covers which buttons a
 * mode shows, the control ids and background each variant carries, the result each way of closing
 * gives, the bounds on font height, and button captions loaded from a LanguageTable. The mode
 * decides which buttons are visible, and only a visible Yes or OK accepts. The caption cases use
 * LanguageFixture to point the store at written or shipped language files.
 */
#include "common/msgbox/MessageBoxModel.h"

#include <array>
#include <cstdlib>
#include <string>

#include "common/lang/LanguageTable.h"
#include "platform/paths/InstallFolders.h"
#include "tests/common/lang/LanguageFixture.h"

namespace quorvane {
namespace {

using Button = MessageBoxButton;
using Close = MessageBoxClose;

// Every mode case runs for both variants, so button visibility is shown not to depend on the
// variant.
constexpr std::array kVariants = {MessageBoxVariant::DeviceManager, MessageBoxVariant::Wizard};

TEST(MessageBoxModelTest, ModeDecidesWhichButtonsShow) {
  struct Case {
    MessageBoxMode mode;
    bool yes, no, ok;
  };
  for (const auto& c :
       {Case{MessageBoxMode::YesNo, true, true, false}, Case{MessageBoxMode::OkOnly, false, false, true}}) {
    for (const auto variant : kVariants) {
      const MessageBoxModel model(variant, c.mode);
      SCOPED_TRACE(static_cast<int>(c.mode));
      EXPECT_EQ(model.IsShown(Button::Yes), c.yes);
      EXPECT_EQ(model.IsShown(Button::No), c.no);
      EXPECT_EQ(model.IsShown(Button::Ok), c.ok);
    }
  }
  // The number callers pass: only 1 hides Yes and No.
  EXPECT_EQ(MessageBoxModeFromNumber(0), MessageBoxMode::YesNo);
  EXPECT_EQ(MessageBoxModeFromNumber(1), MessageBoxMode::OkOnly);
  EXPECT_EQ(MessageBoxModeFromNumber(2), MessageBoxMode::YesNo);
  EXPECT_EQ(MessageBoxModeFromNumber(-1), MessageBoxMode::YesNo);
}

TEST(MessageBoxModelTest, VariantsCarryTheirControlIdsAndBackground) {
  struct Case {
    MessageBoxVariant variant;
    int message, yes, no, ok, background;
    const char* file;
  };
  for (const auto& c : {Case{MessageBoxVariant::DeviceManager, 1004, 1005, 1006, 1007, 130, "msgbox-devmanager.bmp"},
                        Case{MessageBoxVariant::Wizard, 1104, 1102, 1103, 1027, 187, "msgbox-wizard.bmp"}}) {
    const MessageBoxModel model(c.variant, MessageBoxMode::YesNo);
    EXPECT_EQ(model.controls().message, c.message);
    EXPECT_EQ(model.ControlId(Button::Yes), c.yes);
    EXPECT_EQ(model.ControlId(Button::No), c.no);
    EXPECT_EQ(model.ControlId(Button::Ok), c.ok);
    EXPECT_EQ(model.controls().backgroundResource, c.background);
    // The path joins the given folder, "ui/" and the variant's file; a trailing slash on the
    // folder is not doubled. Without a folder, the installed data folder is used.
    EXPECT_EQ(MessageBoxBackgroundPath(c.variant, "/opt/q/"), std::string("/opt/q/ui/") + c.file);
    EXPECT_EQ(MessageBoxBackgroundPath(c.variant), platform::InstalledDataFolder() + "/ui/" + c.file);
  }
}

TEST(MessageBoxModelTest, OnlyAShownYesOrOkAccepts) {
  struct Case {
    MessageBoxMode mode;
    Close how;
    int result;
  };
  // Only Yes in YesNo mode and OK in OkOnly mode accept. Every other close declines, including
  // Escape, the window manager and any press of a hidden button.
  const Case cases[] = {
      {MessageBoxMode::YesNo, Close::Yes, kMessageBoxAccepted},
      {MessageBoxMode::YesNo, Close::No, kMessageBoxDeclined},
      {MessageBoxMode::YesNo, Close::Escape, kMessageBoxDeclined},
      {MessageBoxMode::YesNo, Close::WindowManager, kMessageBoxDeclined},
      // OK is hidden in this mode: a forged press must not accept.
      {MessageBoxMode::YesNo, Close::Ok, kMessageBoxDeclined},
      {MessageBoxMode::OkOnly, Close::Ok, kMessageBoxAccepted},
      {MessageBoxMode::OkOnly, Close::Escape, kMessageBoxDeclined},
      {MessageBoxMode::OkOnly, Close::WindowManager, kMessageBoxDeclined},
      {MessageBoxMode::OkOnly, Close::Yes, kMessageBoxDeclined},
      {MessageBoxMode::OkOnly, Close::No, kMessageBoxDeclined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " close " << static_cast<int>(c.how));
    MessageBoxModel model(MessageBoxVariant::Wizard, c.mode);
    EXPECT_EQ(model.result(), kMessageBoxDeclined) << "an open box reads as declined";
    // ResultOf gives the answer without closing. Close records the result and also returns it.
    EXPECT_EQ(model.ResultOf(c.how), c.result);
    EXPECT_EQ(model.Close(c.how), c.result);
    EXPECT_EQ(model.result(), c.result);
  }
  // The last way of closing counts.
  MessageBoxModel model(MessageBoxVariant::DeviceManager, MessageBoxMode::YesNo);
  model.Close(Close::Yes);
  EXPECT_EQ(model.Close(Close::WindowManager), kMessageBoxDeclined);
  EXPECT_EQ(model.result(), kMessageBoxDeclined);
}

TEST(MessageBoxModelTest, TextAndFontHeight) {
  MessageBoxModel model(MessageBoxVariant::DeviceManager, MessageBoxMode::YesNo);
  EXPECT_EQ(model.text(), "");
  EXPECT_EQ(model.fontHeight(), 20);
  model.SetText("Remove this device?");
  EXPECT_EQ(model.text(), "Remove this device?");
  EXPECT_EQ(model.fontHeight(), 20);
  struct Case {
    int given, kept;
  };
  // Heights from 6 to 96 are kept. Anything outside that range becomes 20, the height a new model
  // starts with: 0, negatives, 5, 97 and 100000 all do.
  for (const auto& c : {Case{14, 14}, Case{6, 6}, Case{96, 96}, Case{0, 20}, Case{-20, 20}, Case{5, 20}, Case{97, 20},
                        Case{100000, 20}}) {
    model.SetText("x", c.given);
    EXPECT_EQ(model.fontHeight(), c.kept) << c.given;
  }
}

using MessageBoxTextsTest = LanguageFixture;

TEST_F(MessageBoxTextsTest, ButtonTextsFromTheLanguageFile) {
  MessageBoxModel model(MessageBoxVariant::Wizard, MessageBoxMode::YesNo);
  // Before any load, the captions are the English defaults.
  EXPECT_EQ(model.ButtonText(Button::Yes), "Yes");
  EXPECT_EQ(model.ButtonText(Button::No), "No");
  EXPECT_EQ(model.ButtonText(Button::Ok), "OK");

  SetLangPath(langFolder_);
  SetLanguage("rcger");
  // Section and key names match without regard to case; LAB_OK is missing.
  WriteLanguageFile("rcger", "[lab]\nlab_yes=Ja\nLAB_NO=Nein\n[MSG]\nLAB_OK=Falsch\n");
  const LanguageTable table(store());
  // Captions are taken at this call; ButtonText returns the loaded copy until the next load.
  model.LoadButtonTexts(table);
  EXPECT_EQ(model.ButtonText(Button::Yes), "Ja");
  EXPECT_EQ(model.ButtonText(Button::No), "Nein");
  EXPECT_EQ(model.ButtonText(Button::Ok), "OK");

  // Read anew: a changed language is seen at the next load.
  SetLanguage("rcfre");
  WriteLanguageFile("rcfre", "[LAB]\nLAB_YES=Oui\nLAB_NO=Non\nLAB_OK=D'accord\n");
  // The same table object is reused, and the new language is picked up at this load.
  model.LoadButtonTexts(table);
  EXPECT_EQ(model.ButtonText(Button::Yes), "Oui");
  EXPECT_EQ(model.ButtonText(Button::Ok), "D'accord");

  // No file: back to English.
  SetLanguage("rcita");
  // rcita has no file, so every caption returns to English rather than keeping the French ones.
  model.LoadButtonTexts(table);
  EXPECT_EQ(model.ButtonText(Button::Yes), "Yes");
  EXPECT_EQ(model.ButtonText(Button::No), "No");
  EXPECT_EQ(model.ButtonText(Button::Ok), "OK");
}

TEST_F(MessageBoxTextsTest, ButtonTextsFromTheShippedFiles) {
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  // This test needs the source folder set; it fails when the variable is unset.
  ASSERT_NE(source, nullptr);
  SetLangPath(std::string(source) + "/data/lang");
  const LanguageTable table(store());
  struct Case {
    const char* code;
    const char* yes;
    const char* no;
    const char* ok;
  };
  // German keeps "OK" while Spanish changes it, so the OK caption is checked per language too.
  for (const auto& c : {Case{"rcenu", "Yes", "No", "OK"}, Case{"rcger", "Ja", "Nein", "OK"},
                        Case{"rcspa", "Sí", "No", "Aceptar"}}) {
    SetLanguage(c.code);
    MessageBoxModel model(MessageBoxVariant::DeviceManager, MessageBoxMode::YesNo);
    model.LoadButtonTexts(table);
    EXPECT_EQ(model.ButtonText(Button::Yes), c.yes) << c.code;
    EXPECT_EQ(model.ButtonText(Button::No), c.no) << c.code;
    EXPECT_EQ(model.ButtonText(Button::Ok), c.ok) << c.code;
  }
}

}  // namespace
}  // namespace quorvane
