/*
 * Builds the suite's artwork table once and answers lookups into it. AddScheduler, AddKeywise,
 * AddKitroster and AddProgramIcons each append entries through Add, deriving resource numbers from
 * the bases in res plus loop indices and file names from the same indices. BuildTable calls them
 * in a fixed order, then stable-sorts everything by (program, resource). ArtworkTable keeps that
 * sorted vector in a function-local static built on first use, and FindArtwork binary-searches it.
 * ArtworkPath and ArtworkFile turn a found entry into a path below the data folder, or below the
 * icon folder beside it.
 */
#include "common/artwork/ArtworkTable.h"

#include <algorithm>
#include <utility>

#include "platform/paths/InstallFolders.h"
#include "platform/paths/PathJoin.h"

namespace quorvane::artwork {
namespace {

using P = ArtworkProgram;
using K = KeyColour;

// The wizard sheet's picture size; the banner is drawn over the sheet's
// width and a twelfth of its height, so it has the same proportions.
constexpr int kSheetWidth = 640;
constexpr int kSheetHeight = 480;
// 480 / 12 gives 40 pixels, so every banner entry is 640 x 40.
constexpr int kBannerHeight = kSheetHeight / 12;
constexpr int kKeyWidth = 44;
constexpr int kKeyHeight = 32;
// Three images of 23 pixels side by side: waste bin, empty box, check mark.
constexpr int kDeviceListWidth = 3 * 23;
// The three 23-pixel images make a 69 x 23 strip.
constexpr int kDeviceListHeight = 23;

std::string Num(int n) { return std::to_string(n); }

// Fields are given in ArtworkEntry's declaration order. The root defaults to Data, so only the
// desktop icon entries pass it.
void Add(std::vector<ArtworkEntry>& t, P program, int resource, std::string path, int w, int h, K key,
         std::string description, ArtworkRoot root = ArtworkRoot::Data) {
  t.push_back({program, resource, std::move(path), w, h, key, root, std::move(description)});
}

// Velmora Scheduler. Its skin folder holds, for the skin description
// (schedule.xml, imagepath "skin\Harbor Mist\schedule\"):
//   bg-top.bmp      400 x 36  title band, wordmark on the left; last column plain
//   bg-fill.bmp     400 x  8  body band, stretched down (last row without white)
//   bg-bottom.bmp   400 x 44  button band; last column plain
//   btn-add-{up,down,focus,disable}.bmp        72 x 24  plus
//   btn-update-{up,down,focus,disable}.bmp     72 x 24  pencil
//   btn-delete-{up,down,focus,disable}.bmp     72 x 24  waste bin
//   btn-deleteall-{up,down,focus,disable}.bmp  72 x 24  two waste bins
//   btn-close-{up,down,focus,disable}.bmp      20 x 20  cross
//   Status/*.bmp  24 x 20 list status icons; Advance/*.bmp  editor toggle
// Faces carry no text: the view gives each button its accessible name and
// tooltip.
void AddScheduler(std::vector<ArtworkEntry>& t) {
  // The path is relative to the data root, and the space in the skin folder name is kept as it is.
  const std::string skin = "skin/Harbor Mist/schedule/";
  // Entry i becomes resource kStatusIconBase + i. For example, "error2" at index 7 is resource
  // 61007, loaded from Status/error2.bmp.
  const std::array<std::pair<const char*, const char*>, res::kStatusIconCount> status = {{
      {"before1", "waiting to record: blue clock"},
      {"before2", "waiting to record, second frame: blue clock, hands moved"},
      {"coming1", "recording: red dot in a green ring, dim frame"},
      {"coming2", "recording now: red dot in a green ring"},
      {"comingSerial1", "series recording, dim frame: circling arrows"},
      {"comingSerial2", "series recording: teal circling arrows"},
      {"error1", "failed: red disc with an exclamation mark"},
      {"error2", "failed, second frame: amber triangle with an exclamation mark"},
  }};
  for (int i = 0; i < res::kStatusIconCount; ++i) {
    // Every status icon is 24 x 20 with magenta keyed out.
    Add(t, P::Scheduler, res::kStatusIconBase + i, skin + "Status/" + status[i].first + ".bmp", 24, 20, K::Magenta,
        std::string("list status icon ") + Num(i) + ", " + status[i].second);
  }
  // These capitalised words spell only the file names; the descriptions use the kButtonStates
  // words instead.
  const std::array<const char*, 4> arrows = {"Up", "Down", "Focus", "Disable"};
  for (int s = 0; s < 4; ++s) {
    // For example, s = 2 gives resource 61012, file Advance/ShowSettingFocusArrow.bmp.
    Add(t, P::Scheduler, res::kAdvanceArrowBase + s, skin + "Advance/ShowSetting" + arrows[s] + "Arrow.bmp", 20, 20,
        K::Magenta, std::string("editor Advanced toggle, ") + std::string(kButtonStates[s]) + ": round chevron");
  }
  // The information picture sits in a dialog folder next to the schedule skin, not under `skin`.
  Add(t, P::Scheduler, res::kInfoPicture, "skin/Harbor Mist/dialog/Info.bmp", 48, 48, K::Magenta,
      "reminder dialog information picture: blue disc with a white i");
  // The three bands are opaque, so they use no key colour.
  Add(t, P::Scheduler, res::kSkinTop, skin + "bg-top.bmp", 400, 36, K::None, "list window title band with wordmark");
  Add(t, P::Scheduler, res::kSkinFill, skin + "bg-fill.bmp", 400, 8, K::None, "list window body band");
  Add(t, P::Scheduler, res::kSkinBottom, skin + "bg-bottom.bmp", 400, 44, K::None, "list window button band");
  const std::array<std::pair<const char*, const char*>, res::kSkinButtonCount> buttons = {{
      {"add", "plus"},
      {"update", "pencil"},
      {"delete", "waste bin"},
      {"deleteall", "two waste bins"},
      {"close", "cross"},
  }};
  // Lower-case state names spell the skin button files, in the up, down, focus, disable order that
  // res documents.
  const std::array<const char*, 4> states = {"up", "down", "focus", "disable"};
  for (int b = 0; b < res::kSkinButtonCount; ++b) {
    // Index 4, close, is the only 20 x 20 face; the others are 72 x 24.
    const bool close = b == 4;
    for (int s = 0; s < 4; ++s) {
      // The resource is base + 4 * button + state. For example, delete (2) down (1) gives 61110 +
      // 8 + 1 = 61119, file btn-delete-down.bmp.
      Add(t, P::Scheduler, res::kSkinButtonBase + 4 * b + s,
          skin + "btn-" + buttons[b].first + "-" + states[s] + ".bmp", close ? 20 : 72, close ? 20 : 24, K::None,
          std::string("list window button face, ") + states[s] + ": " + buttons[b].second);
    }
  }
}

void AddKeywise(std::vector<ArtworkEntry>& t) {
  // The plain background is picture index 0 and fills the whole 640 x 480 sheet.
  Add(t, P::Keywise, res::kWizardPlainBackground, "wizard/139-background.bmp", kSheetWidth, kSheetHeight, K::None,
      "wizard sheet background, no example");
  const std::array<std::pair<const char*, const char*>, res::kWizardPictureCount> pictures = {{
      {"welcome", "welcome: remote control, set-top box and PC"},
      {"remote", "prepare the remote control: remote with fresh batteries"},
      {"learning", "learning: remote aimed at the capture device's IR sensor"},
      {"1-2", "keys 1 + 2 tune channel 12"},
      {"1-2-ok", "keys 1 + 2 + OK tune channel 12"},
      {"100-2-3", "keys +100 + 2 + 3 tune channel 123"},
      {"1-2-3", "keys 1 + 2 + 3 tune channel 123"},
      {"either", "both 1 + 2 + 3 and +100 + 2 + 3 tune channel 123"},
      {"channel-1dot2", "box display shows channel 1.2"},
      {"channel-12dot3", "box display shows channel 12.3"},
      {"channel-12", "box display shows channel 12"},
      {"channel-123dot4", "box display shows channel 123.4"},
      {"channel-123", "box display shows channel 123"},
      {"channel-1234", "box display shows channel 1234"},
      {"done", "done: check mark over the set-top box"},
  }};
  for (int i = 0; i < res::kWizardPictureCount; ++i) {
    const int resource = res::kWizardPictureBase + i;
    // The file name carries the resource number and the description counts from 1. So i = 0 gives
    // "wizard/288-welcome.bmp", "wizard picture 1", and i = 14 gives 302, "done".
    Add(t, P::Keywise, resource, "wizard/" + Num(resource) + "-" + pictures[i].first + ".bmp", kSheetWidth,
        kSheetHeight, K::None, "wizard picture " + Num(i + 1) + ", " + pictures[i].second);
  }
  Add(t, P::Keywise, res::kWizardPlainBanner, "wizard/185-banner.bmp", kSheetWidth, kBannerHeight, K::None,
      "wizard banner without steps");
  const std::array<const char*, res::kBannerSteps> steps = {"getready", "naming", "display",  "maxdigit", "confirm",
                                                            "learning", "test",   "interval", "done"};
  // kBannerSetBase and kBannerLanguages are indexed in parallel by the wizard's language index.
  // Their bases are not ascending, so the final sort puts them in order.
  for (std::size_t set = 0; set < res::kBannerSetBase.size(); ++set) {
    for (int s = 0; s < res::kBannerSteps; ++s) {
      const int resource = res::kBannerSetBase[set] + s;
      const std::string lang(kBannerLanguages[set]);
      // For example, set 1 ("fr") step 2 gives 270 + 2 = 272, file
      // "wizard/272-banner-fr-display.bmp".
      Add(t, P::Keywise, resource, "wizard/" + Num(resource) + "-banner-" + lang + "-" + steps[s] + ".bmp", kSheetWidth,
          kBannerHeight, K::None, "wizard step banner (" + lang + "), step " + Num(s) + " highlighted");
    }
  }
  // Both message box backgrounds are 605 x 485 and live under ui/ rather than wizard/.
  Add(t, P::Keywise, res::kWizardMessageBox, "ui/msgbox-wizard.bmp", 605, 485, K::None,
      "wizard message box background");
  Add(t, P::Keywise, res::kWizardRadio, "wizard/210-radio.bmp", 16, 16, K::None,
      "radio button label patch in the page colour RGB(8, 53, 164)");
  for (std::size_t k = 0; k < kKeypadKeys.size(); ++k) {
    for (int s = 0; s < res::kKeypadStates; ++s) {
      // Each key takes kKeypadStates consecutive numbers. For example, "plus100" (k = 10) pressed
      // (s = 1) gives 213 + 40 + 1 = 254. The 14 keys cover 213 to 268.
      const int resource = res::kKeypadBase + static_cast<int>(k) * res::kKeypadStates + s;
      Add(t, P::Keywise, resource,
          "wizard/" + Num(resource) + "-key-" + std::string(kKeypadKeys[k]) + "-" + std::string(kButtonStates[s]) +
              ".bmp",
          kKeyWidth, kKeyHeight, K::Magenta,
          "keypad key " + std::string(kKeypadKeys[k]) + ", " + std::string(kButtonStates[s]));
    }
  }
  // The tray icon is the only PNG below the data root, and it relies on its alpha channel instead
  // of a key colour.
  Add(t, P::Keywise, res::kKeywiseTrayIcon, "wizard/303-tray.png", 64, 64, K::Alpha,
      "tray and window icon: remote control with IR waves");
  // The device list strip keys out white, not magenta.
  Add(t, P::Keywise, res::kWizardDeviceList, "wizard/304-device-list.bmp", kDeviceListWidth, kDeviceListHeight,
      K::White, "device list images: waste bin, empty box, check mark");
}

void AddKitroster(std::vector<ArtworkEntry>& t) {
  Add(t, P::Kitroster, res::kKitrosterDeviceList, "devmanager/129-device-list.bmp", kDeviceListWidth, kDeviceListHeight,
      K::White, "device list images: remove mark, not current, current");
  Add(t, P::Kitroster, res::kKitrosterMessageBox, "ui/msgbox-devmanager.bmp", 605, 485, K::None,
      "device manager message box background");
}

void AddProgramIcons(std::vector<ArtworkEntry>& t, P program, const char* shows) {
  // The file name comes from the program's slug, for example "quorvane-keywise.png".
  const std::string name = "quorvane-" + std::string(ProgramSlug(program)) + ".png";
  // Every program reuses resource numbers 60048 and 60256, which is why lookups key on the program
  // too. Both sizes resolve below the icon theme root.
  Add(t, program, res::kProgramIcon48, "hicolor/48x48/apps/" + name, 48, 48, K::Alpha,
      std::string("desktop icon: ") + shows, ArtworkRoot::IconTheme);
  Add(t, program, res::kProgramIcon256, "hicolor/256x256/apps/" + name, 256, 256, K::Alpha,
      std::string("desktop icon: ") + shows, ArtworkRoot::IconTheme);
}

std::vector<ArtworkEntry> BuildTable() {
  std::vector<ArtworkEntry> t;
  AddScheduler(t);
  AddProgramIcons(t, P::Scheduler, "calendar page with a record dot");
  AddKeywise(t);
  AddProgramIcons(t, P::Keywise, "remote control with IR waves");
  AddKitroster(t);
  AddProgramIcons(t, P::Kitroster, "device list with a check mark");
  AddProgramIcons(t, P::Wakeward, "clock with a power mark");
  AddProgramIcons(t, P::Iepg, "programme guide grid with an arrow");
  // The sort orders entries by the enum order of program, then by resource, which is the order
  // FindArtwork's binary search needs. Being stable, it would keep a duplicated key in insertion
  // order, and lower_bound would then find the first one.
  std::stable_sort(t.begin(), t.end(), [](const ArtworkEntry& a, const ArtworkEntry& b) {
    return std::pair(a.program, a.resource) < std::pair(b.program, b.resource);
  });
  return t;
}

}  // namespace

const std::vector<ArtworkEntry>& ArtworkTable() {
  // The table is built once, on the first call; function-local static initialisation in C++ is
  // thread-safe. The returned reference stays valid for the rest of the program.
  static const std::vector<ArtworkEntry> table = BuildTable();
  return table;
}

const ArtworkEntry* FindArtwork(ArtworkProgram program, int resource) {
  const auto& table = ArtworkTable();
  // The comparator orders an entry against the (program, resource) key, matching the sort in
  // BuildTable.
  const auto it = std::lower_bound(table.begin(), table.end(), std::pair(program, resource),
                                   [](const ArtworkEntry& e, const std::pair<ArtworkProgram, int>& key) {
                                     return std::pair(e.program, e.resource) < key;
                                   });
  // lower_bound yields the first entry not below the key. The key is absent when that entry is
  // past the end or holds a different program or resource.
  if (it == table.end() || it->program != program || it->resource != resource) return nullptr;
  return &*it;
}

std::string ArtworkFile(const ArtworkEntry& entry, std::string_view dataFolder, std::string_view iconFolder) {
  // The entry's root alone decides which folder is joined with its relative path.
  return platform::JoinPath(entry.root == ArtworkRoot::Data ? dataFolder : iconFolder, entry.path);
}

std::string ArtworkPath(ArtworkProgram program, int resource, std::string_view dataFolder) {
  const ArtworkEntry* entry = FindArtwork(program, resource);
  if (!entry) return {};
  std::string folder(dataFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string icons = platform::JoinPath(platform::ParentFolder(folder), "icons");
  return ArtworkFile(*entry, dataFolder, icons);
}

std::string ArtworkPath(ArtworkProgram program, int resource) {
  // The installed data folder serves as the root, and the icon folder is derived from it as above.
  return ArtworkPath(program, resource, platform::InstalledDataFolder());
}

std::string_view ProgramSlug(ArtworkProgram program) {
  switch (program) {
    case ArtworkProgram::Scheduler:
      return "scheduler";
    case ArtworkProgram::Keywise:
      return "keywise";
    case ArtworkProgram::Kitroster:
      return "kitroster";
    case ArtworkProgram::Wakeward:
      return "wakeward";
    case ArtworkProgram::Iepg:
      return "iepg";
  }
  // Reached only for a value outside the named enumerators, such as an integer cast to
  // ArtworkProgram.
  return "unknown";
}

}  // namespace quorvane::artwork
