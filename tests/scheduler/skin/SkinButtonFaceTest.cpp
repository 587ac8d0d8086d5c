// Which face a skin button and a bitmap button show, and the tooltip text
// of a skin button from the language file.

#include <gtest/gtest.h>

#include "SkinTestFiles.h"
#include "common/lang/LanguageKeys.h"
#include "common/settings/SettingsStore.h"
#include "scheduler/skin/SkinButtonFace.h"
#include "tests/support/TempDir.h"

namespace quorvane::skin {
namespace {

// Field order follows the FacesOf test below: up, down, focus, disable.
constexpr SkinFaceSet kAll{true, true, true, true};
constexpr SkinFaceSet kUpOnly{true, false, false, false};
constexpr SkinFaceSet kNone{};

// Each redraw reason reads one state only. Select reads pressed, so a release shows Up even when
// focused or disabled. Focus reads focused, even while pressed. Entire reads enabled, so pressed
// and focused still show Up. A missing face falls back to Up, and to None when Up is missing too;
// a pressed Select still shows Down without Up.
TEST(SkinButtonFaceTest, EachRedrawLooksAtItsOwnState) {
  struct Case {
    const char* name;
    SkinRedraw reason;
    bool pressed, focused, enabled;
    SkinFaceSet available;
    SkinFace face;
  } cases[] = {
      {"press", SkinRedraw::Select, true, false, true, kAll, SkinFace::Down},
      {"release while focused", SkinRedraw::Select, false, true, true, kAll, SkinFace::Up},
      {"press without down", SkinRedraw::Select, true, false, true, kUpOnly, SkinFace::Up},
      {"focus in", SkinRedraw::Focus, false, true, true, kAll, SkinFace::Focus},
      {"focus in while pressed", SkinRedraw::Focus, true, true, true, kAll, SkinFace::Focus},
      {"focus out", SkinRedraw::Focus, false, false, true, kAll, SkinFace::Up},
      {"focus without focus face", SkinRedraw::Focus, false, true, true, kUpOnly, SkinFace::Up},
      {"full redraw disabled", SkinRedraw::Entire, false, false, false, kAll, SkinFace::Disable},
      {"full redraw disabled, no face", SkinRedraw::Entire, false, false, false, kUpOnly, SkinFace::Up},
      {"full redraw pressed and focused", SkinRedraw::Entire, true, true, true, kAll, SkinFace::Up},
      {"disabled seen by a select", SkinRedraw::Select, false, false, false, kAll, SkinFace::Up},
      {"nothing to draw", SkinRedraw::Entire, false, false, true, kNone, SkinFace::None},
      {"down without up", SkinRedraw::Select, true, false, true, {false, true, false, false}, SkinFace::Down},
      {"released without up", SkinRedraw::Select, false, false, true, {false, true, false, false}, SkinFace::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseSkinButtonFace(c.reason, c.pressed, c.focused, c.enabled, c.available), c.face) << c.name;
  }
}

// Unlike the skin button, every state is considered at once. Disabled wins over hover, hover shows
// the focused face, and a pressed button without its face falls back to Focused. An all-false set
// still gives Normal, so the normal face needs no flag.
TEST(SkinButtonFaceTest, BitmapButtonLooksAtAllStates) {
  constexpr BmpButtonFaceSet all{true, true, true};
  constexpr BmpButtonFaceSet normalOnly{};
  struct Case {
    const char* name;
    bool pressed, focused, hovered, enabled;
    BmpButtonFaceSet available;
    BmpButtonFace face;
  } cases[] = {
      {"idle", false, false, false, true, all, BmpButtonFace::Normal},
      {"pressed and focused", true, true, false, true, all, BmpButtonFace::Pressed},
      {"focused", false, true, false, true, all, BmpButtonFace::Focused},
      {"hovered", false, false, true, true, all, BmpButtonFace::Focused},
      {"disabled", false, false, false, false, all, BmpButtonFace::Disabled},
      {"disabled while hovered", false, false, true, false, all, BmpButtonFace::Disabled},
      {"pressed, only normal", true, true, true, true, normalOnly, BmpButtonFace::Normal},
      {"disabled, only normal", false, false, false, false, normalOnly, BmpButtonFace::Normal},
      {"pressed without pressed face", true, true, false, true, {false, true, false}, BmpButtonFace::Focused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseBmpButtonFace(c.pressed, c.focused, c.hovered, c.enabled, c.available), c.face) << c.name;
  }
}

// A face counts as present when its field holds a path. The test never creates these paths, and
// empty fields give false.
TEST(SkinButtonFaceTest, FacesOfARecordAreTheFilesFound) {
  SkinControl c;
  c.up = "/a/up.bmp";
  c.focus = "/a/focus.bmp";
  const SkinFaceSet faces = FacesOf(c);
  EXPECT_TRUE(faces.up);
  EXPECT_FALSE(faces.down);
  EXPECT_TRUE(faces.focus);
  EXPECT_FALSE(faces.disable);
}

// Here the machine hive names the language folder and the user hive names the language "rcger".
// The file puts LAB_CLOSE only in [INFO] and gives LAB_EMPTY an empty value.
TEST(SkinButtonFaceTest, TooltipOnlyForButtonsFromSectionLab) {
  testing::TempDir dir;
  platform::RegistryLocations locations;
  locations.machineDir = dir.File("machine");
  locations.userConfigDir = dir.File("config");
  const SettingsStore store(locations);
  ASSERT_TRUE(store.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, dir.File("lang")));
  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, "rcger"));
  testing::WriteTextFile(dir.File("lang/rcger.lng"),
                         "[INFO]\nLAB_CLOSE=Falscher Abschnitt\n[LAB]\nLAB_ADD_NEW_SCHEDULE=Neue Aufnahme\nLAB_EMPTY=\n");
  // Created only after the store and file are written.
  const LanguageTable language(store);

  struct Case {
    const char* type;
    const char* tooltip;
    const char* key;
    const char* text;
  } cases[] = {
      {"button", "LAB_ADD_NEW_SCHEDULE", "LAB_ADD_NEW_SCHEDULE", "Neue Aufnahme"},
      {"button", "LAB_CLOSE", "LAB_CLOSE", "LAB_CLOSE"},  // not in LAB: the key itself
      {"button", "LAB_EMPTY", "LAB_EMPTY", "LAB_EMPTY"},
      {"button", "", "", ""},
      {"label", "LAB_ADD_NEW_SCHEDULE", "", ""},
      {"", "LAB_ADD_NEW_SCHEDULE", "", ""},
  };
  // A key is returned only for controls of type "button", and an empty tooltip gives an empty key
  // and text. A key missing from [LAB] or with an empty value gives the key back as its text.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.tooltip);
    SkinControl control;
    control.type = c.type;
    control.tooltip = c.tooltip;
    EXPECT_EQ(SkinButtonTooltipKey(control), c.key);
    EXPECT_EQ(SkinButtonTooltip(control, language), c.text);
  }
}

}  // namespace
}  // namespace quorvane::skin
