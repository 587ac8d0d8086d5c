// The artwork table: the files the programs name are in it with the sizes
// and key colours the programs expect, and paths resolve below the right
// root.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/artwork/ArtworkTable.h"
#include "common/msgbox/MessageBoxVariant.h"

namespace quorvane::artwork {
namespace {

using P = ArtworkProgram;
using K = KeyColour;

// A single pass over the whole table checks that both (program, resource) and (root, path) are
// unique, along with the per-entry rules.
TEST(ArtworkTableTest, KeysAndFilesAreUniqueAndFormatsFollowTheKey) {
  std::set<std::pair<P, int>> keys;
  std::set<std::pair<ArtworkRoot, std::string>> files;
  for (const ArtworkEntry& e : ArtworkTable()) {
    SCOPED_TRACE(e.path);
    // insert's second member is false for a pair already seen, so a repeat fails here.
    EXPECT_TRUE(keys.insert({e.program, e.resource}).second) << "resource listed twice";
    EXPECT_TRUE(files.insert({e.root, e.path}).second) << "file listed twice";
    EXPECT_GT(e.width, 0);
    EXPECT_GT(e.height, 0);
    EXPECT_FALSE(e.description.empty());
    ASSERT_FALSE(e.path.empty());
    // Paths are relative, never climb with "..", and use forward slashes only, so each one
    // resolves below its root.
    EXPECT_NE(e.path.front(), '/');
    EXPECT_EQ(e.path.find(".."), std::string::npos);
    EXPECT_EQ(e.path.find('\\'), std::string::npos);
    // The last four characters are the extension: alpha entries must be .png, and keyed or plain
    // entries .bmp.
    const std::string ext = e.path.substr(e.path.size() - 4);
    EXPECT_EQ(ext, e.key == K::Alpha ? ".png" : ".bmp");
    // An entry uses the icon-theme root exactly when its path starts with "hicolor/".
    EXPECT_EQ(e.root == ArtworkRoot::IconTheme, e.path.rfind("hicolor/", 0) == 0);
    // FindArtwork must return a pointer to this very table element, not to a copy.
    EXPECT_EQ(FindArtwork(e.program, e.resource), &e);
  }
}

// One row of expected content, compared field by field against the entry FindArtwork returns.
struct Expected {
  P program;
  int resource;
  std::string path;
  int width;
  int height;
  K key;
};

TEST(ArtworkTableTest, TheNamedFilesHaveTheirSizesAndKeys) {
  // This is the shared prefix of the scheduler skin, and the blank in the folder name is part of
  // the path.
  const std::string skin = "skin/Harbor Mist/schedule/";
  const Expected cases[] = {
      {P::Scheduler, res::kStatusIconBase + 0, skin + "Status/before1.bmp", 24, 20, K::Magenta},
      {P::Scheduler, res::kStatusIconBase + 3, skin + "Status/coming2.bmp", 24, 20, K::Magenta},
      {P::Scheduler, res::kStatusIconBase + 5, skin + "Status/comingSerial2.bmp", 24, 20, K::Magenta},
      {P::Scheduler, res::kStatusIconBase + 6, skin + "Status/error1.bmp", 24, 20, K::Magenta},
      {P::Scheduler, res::kStatusIconBase + 7, skin + "Status/error2.bmp", 24, 20, K::Magenta},
      {P::Scheduler, res::kAdvanceArrowBase + 0, skin + "Advance/ShowSettingUpArrow.bmp", 20, 20, K::Magenta},
      {P::Scheduler, res::kAdvanceArrowBase + 1, skin + "Advance/ShowSettingDownArrow.bmp", 20, 20, K::Magenta},
      {P::Scheduler, res::kAdvanceArrowBase + 2, skin + "Advance/ShowSettingFocusArrow.bmp", 20, 20, K::Magenta},
      {P::Scheduler, res::kAdvanceArrowBase + 3, skin + "Advance/ShowSettingDisableArrow.bmp", 20, 20, K::Magenta},
      {P::Scheduler, res::kInfoPicture, "skin/Harbor Mist/dialog/Info.bmp", 48, 48, K::Magenta},
      {P::Keywise, 187, "ui/msgbox-wizard.bmp", 605, 485, K::None},
      {P::Kitroster, 130, "ui/msgbox-devmanager.bmp", 605, 485, K::None},
      {P::Keywise, 139, "wizard/139-background.bmp", 640, 480, K::None},
      {P::Keywise, 288, "wizard/288-welcome.bmp", 640, 480, K::None},
      {P::Keywise, 298, "wizard/298-channel-12.bmp", 640, 480, K::None},
      {P::Keywise, 302, "wizard/302-done.bmp", 640, 480, K::None},
      {P::Keywise, 185, "wizard/185-banner.bmp", 640, 40, K::None},
      {P::Keywise, 380, "wizard/380-banner-en-getready.bmp", 640, 40, K::None},
      {P::Keywise, 278, "wizard/278-banner-fr-done.bmp", 640, 40, K::None},
      {P::Keywise, 368, "wizard/368-banner-zh-Hans-done.bmp", 640, 40, K::None},
      {P::Keywise, 213, "wizard/213-key-0-normal.bmp", 44, 32, K::Magenta},
      {P::Keywise, 252, "wizard/252-key-9-disabled.bmp", 44, 32, K::Magenta},
      {P::Keywise, 253, "wizard/253-key-plus100-normal.bmp", 44, 32, K::Magenta},
      {P::Keywise, 260, "wizard/260-key-dot-disabled.bmp", 44, 32, K::Magenta},
      {P::Keywise, 263, "wizard/263-key-power-focused.bmp", 44, 32, K::Magenta},
      {P::Keywise, 268, "wizard/268-key-ok-disabled.bmp", 44, 32, K::Magenta},
      {P::Keywise, 210, "wizard/210-radio.bmp", 16, 16, K::None},
      {P::Keywise, 303, "wizard/303-tray.png", 64, 64, K::Alpha},
      {P::Keywise, 304, "wizard/304-device-list.bmp", 69, 23, K::White},
      {P::Kitroster, 129, "devmanager/129-device-list.bmp", 69, 23, K::White},
      {P::Iepg, res::kProgramIcon48, "hicolor/48x48/apps/quorvane-iepg.png", 48, 48, K::Alpha},
      {P::Wakeward, res::kProgramIcon256, "hicolor/256x256/apps/quorvane-wakeward.png", 256, 256, K::Alpha},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.path);
    // Each named resource must exist and then match its path, size and key exactly.
    const ArtworkEntry* e = FindArtwork(c.program, c.resource);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path, c.path);
    EXPECT_EQ(e->width, c.width);
    EXPECT_EQ(e->height, c.height);
    EXPECT_EQ(e->key, c.key);
  }
}

// The names the list window's skin description uses.
TEST(ArtworkTableTest, TheListWindowSkinHasEveryBandAndButtonFace) {
  // Collects only scheduler entries, each written as "path WxH", so one lookup checks both name
  // and size.
  std::set<std::string> skinFiles;
  for (const ArtworkEntry& e : ArtworkTable()) {
    if (e.program == P::Scheduler)
      skinFiles.insert(e.path + " " + std::to_string(e.width) + "x" + std::to_string(e.height));
  }
  const std::string skin = "skin/Harbor Mist/schedule/";
  // Three background bands, all 400 wide and 36, 8 and 44 high.
  std::vector<std::string> wanted = {skin + "bg-top.bmp 400x36", skin + "bg-fill.bmp 400x8",
                                     skin + "bg-bottom.bmp 400x44"};
  // Five buttons in four states make 20 faces. The close button is 20x20 and the others are 72x24.
  for (const char* button : {"add", "update", "delete", "deleteall", "close"}) {
    const std::string size = std::string(button) == "close" ? "20x20" : "72x24";
    for (const char* state : {"up", "down", "focus", "disable"}) {
      wanted.push_back(skin + "btn-" + button + "-" + state + ".bmp " + size);
    }
  }
  for (const std::string& file : wanted) EXPECT_TRUE(skinFiles.count(file)) << file;
}

TEST(ArtworkTableTest, EveryPictureTheWizardCanShowIsThere) {
  // Picture index 0 is the plain background, 1..15 are 287 + index.
  for (int index = 0; index <= 15; ++index) {
    // Index 0 maps to the plain background. Index 1 maps to kWizardPictureBase and index 15 to
    // kWizardPictureBase + 14.
    const int resource = index == 0 ? res::kWizardPlainBackground : res::kWizardPictureBase + index - 1;
    EXPECT_NE(FindArtwork(P::Keywise, resource), nullptr) << "picture " << index;
  }
  // Each banner set covers kBannerSteps consecutive resources from its base. Each path must carry
  // that set's language between "-banner-" and the next dash.
  for (std::size_t set = 0; set < res::kBannerSetBase.size(); ++set) {
    for (int step = 0; step < res::kBannerSteps; ++step) {
      const ArtworkEntry* e = FindArtwork(P::Keywise, res::kBannerSetBase[set] + step);
      ASSERT_NE(e, nullptr) << "set " << set << " step " << step;
      EXPECT_NE(e->path.find("-banner-" + std::string(kBannerLanguages[set]) + "-"), std::string::npos) << e->path;
    }
  }
  // The keypad uses one consecutive run of 14 keys times kKeypadStates resources, and every one
  // must be magenta-keyed.
  for (int resource = res::kKeypadBase; resource < res::kKeypadBase + 14 * res::kKeypadStates; ++resource) {
    const ArtworkEntry* e = FindArtwork(P::Keywise, resource);
    ASSERT_NE(e, nullptr) << resource;
    EXPECT_EQ(e->key, K::Magenta);
  }
}

TEST(ArtworkTableTest, ResourceNumbersBelongToTheirProgram) {
  // Each number exists for one program only: 187 and 304 are Keywise's, 130 and 129 are
  // Kitroster's, and 139 is Keywise's. Looking them up under another program must find nothing.
  const std::pair<P, int> missing[] = {
      {P::Kitroster, 187}, {P::Keywise, 130}, {P::Keywise, 129}, {P::Kitroster, 304},
      {P::Scheduler, 139}, {P::Keywise, 269}, {P::Keywise, 389}, {P::Iepg, res::kKeywiseTrayIcon},
  };
  for (const auto& [program, resource] : missing) {
    EXPECT_EQ(FindArtwork(program, resource), nullptr) << ProgramSlug(program) << " " << resource;
    // An unknown pair resolves to an empty string, not to a path below the data folder.
    EXPECT_EQ(ArtworkPath(program, resource, "/opt/q/share/quorvane"), "");
  }
}

TEST(ArtworkTableTest, PathsResolveBelowTheirRoot) {
  const struct {
    P program;
    int resource;
    std::string dataFolder;
    std::string path;
  } cases[] = {
      {P::Scheduler, res::kStatusIconBase, "/opt/q/share/quorvane",
       "/opt/q/share/quorvane/skin/Harbor Mist/schedule/Status/before1.bmp"},
      {P::Scheduler, res::kStatusIconBase, "/opt/q/share/quorvane/",
       "/opt/q/share/quorvane/skin/Harbor Mist/schedule/Status/before1.bmp"},
      {P::Keywise, res::kProgramIcon48, "/opt/q/share/quorvane",
       "/opt/q/share/icons/hicolor/48x48/apps/quorvane-keywise.png"},
      {P::Keywise, res::kProgramIcon256, "/opt/q/share/quorvane//",
       "/opt/q/share/icons/hicolor/256x256/apps/quorvane-keywise.png"},
      {P::Kitroster, 129, "data", "data/devmanager/129-device-list.bmp"},
  };
  // Data entries join the folder and the entry path, dropping one or two trailing slashes.
  // Icon-theme entries resolve to the "icons" folder beside the data folder, so
  // /opt/q/share/quorvane gives /opt/q/share/icons/hicolor/.... A relative folder stays relative.
  for (const auto& c : cases) {
    EXPECT_EQ(ArtworkPath(c.program, c.resource, c.dataFolder), c.path) << c.dataFolder;
  }
}

TEST(ArtworkTableTest, MessageBoxBackgroundsComeFromTheTable) {
  // Both message-box backgrounds must equal the table path of the matching program's entry. The
  // last two checks pin the concrete file names.
  EXPECT_EQ(MessageBoxBackgroundPath(MessageBoxVariant::Wizard, "/d"),
            ArtworkPath(P::Keywise, res::kWizardMessageBox, "/d"));
  EXPECT_EQ(MessageBoxBackgroundPath(MessageBoxVariant::DeviceManager, "/d"),
            ArtworkPath(P::Kitroster, res::kKitrosterMessageBox, "/d"));
  EXPECT_EQ(MessageBoxBackgroundPath(MessageBoxVariant::Wizard, "/d"), "/d/ui/msgbox-wizard.bmp");
  EXPECT_EQ(MessageBoxBackgroundPath(MessageBoxVariant::DeviceManager, "/d"), "/d/ui/msgbox-devmanager.bmp");
}

}  // namespace
}  // namespace quorvane::artwork
