#pragma once
// The suite's bitmaps in one table: for each program and resource number,
// the file a program loads, its size, the colour it keys out and what it
// shows. tools/artwork draws every entry at build time into the data folder
// (<prefix>/share/quorvane) and the desktop icon theme (<prefix>/share/icons);
// the programs find the files through ArtworkPath.
//
// Resource numbers repeat between programs, so the program is part of the
// key. Files the programs name by path rather than by resource number (the
// scheduler's skin, the desktop icons) get numbers of 60000 and above here,
// named below.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::artwork {

enum class ArtworkProgram {
  Scheduler,  // Velmora Scheduler
  Keywise,    // the learning wizard and its tray window
  Kitroster,  // the Media Center device manager
  Wakeward,   // the schedule service (desktop icon only)
  Iepg,       // the programme-guide file handler (desktop icon only)
};

// The colour a program makes transparent when it loads the picture.
enum class KeyColour {
  None,
  Magenta,  // 0xFF00FF
  White,    // 0xFFFFFF
  Alpha,    // a PNG with an alpha channel (icons)
};

enum class ArtworkRoot {
  Data,       // below <prefix>/share/quorvane
  IconTheme,  // below <prefix>/share/icons
};

struct ArtworkEntry {
  ArtworkProgram program;
  int resource;
  std::string path;  // relative to the root, '/'-separated; ".bmp" or ".png"
  int width;
  int height;
  KeyColour key;
  ArtworkRoot root;
  std::string description;
};

namespace res {

// Keywise.
inline constexpr int kWizardPlainBackground = 139;  // picture index 0
inline constexpr int kWizardPictureBase = 288;      // picture index i (1..15) is 287 + i
inline constexpr int kWizardPictureCount = 15;
inline constexpr int kWizardPlainBanner = 185;
inline constexpr int kWizardMessageBox = 187;
inline constexpr int kWizardRadio = 210;
inline constexpr int kKeypadBase = 213;  // 4 images per key, keys in kKeypadKeys order
inline constexpr int kKeypadStates = 4;  // normal, pressed, focused, disabled
inline constexpr int kKeywiseTrayIcon = 303;
inline constexpr int kWizardDeviceList = 304;
inline constexpr int kBannerSteps = 9;
// Step banner sets by the wizard's language index 0..9; resource base + s
// shows step s highlighted.
inline constexpr std::array<int, 10> kBannerSetBase = {380, 270, 279, 310, 320, 330, 340, 350, 370, 360};

// Kitroster.
inline constexpr int kKitrosterDeviceList = 129;
inline constexpr int kKitrosterMessageBox = 130;

// Every program: the desktop icon in the hicolor theme.
inline constexpr int kProgramIcon48 = 60048;
inline constexpr int kProgramIcon256 = 60256;

// Velmora Scheduler (files named by path in the skin folder).
inline constexpr int kStatusIconBase = 61000;  // + image-list index 0..7
inline constexpr int kStatusIconCount = 8;
inline constexpr int kAdvanceArrowBase = 61010;  // + 0 normal, 1 pressed, 2 focused, 3 disabled
inline constexpr int kInfoPicture = 61020;
inline constexpr int kSkinTop = 61100;
inline constexpr int kSkinFill = 61101;
inline constexpr int kSkinBottom = 61102;
// + 4 * button + state; buttons: 0 add, 1 update, 2 delete, 3 delete all,
// 4 close; states: 0 up, 1 down, 2 focus, 3 disable.
inline constexpr int kSkinButtonBase = 61110;
inline constexpr int kSkinButtonCount = 5;

}  // namespace res

// The keys of the wizard's keypad in resource order ("0".."9", "+100", ".",
// Power, OK), as the file names spell them.
inline constexpr std::array<std::string_view, 14> kKeypadKeys = {"0", "1", "2", "3",       "4",   "5",     "6",
                                                                 "7", "8", "9", "plus100", "dot", "power", "ok"};
inline constexpr std::array<std::string_view, 4> kButtonStates = {"normal", "pressed", "focused", "disabled"};

// The language of each banner set, by the wizard's language index, as a
// BCP 47 tag ("en", "fr", ..., "zh-Hant", "zh-Hans").
inline constexpr std::array<std::string_view, 10> kBannerLanguages = {"en", "fr", "es", "de",      "it",
                                                                      "pt", "ru", "el", "zh-Hant", "zh-Hans"};

// Every entry, programs in enum order, each program's entries by resource.
const std::vector<ArtworkEntry>& ArtworkTable();

// The entry of a program's resource; nullptr when the table has none.
const ArtworkEntry* FindArtwork(ArtworkProgram program, int resource);

// The file of a program's resource below the data folder (or, for icon
// theme entries, below the data folder's parent + "/icons"); empty when the
// table has no such entry.
std::string ArtworkPath(ArtworkProgram program, int resource, std::string_view dataFolder);
// The same below the installed data folder.
std::string ArtworkPath(ArtworkProgram program, int resource);

// The file of an entry below the given roots.
std::string ArtworkFile(const ArtworkEntry& entry, std::string_view dataFolder, std::string_view iconFolder);

// "scheduler", "keywise", "kitroster", "wakeward", "iepg".
std::string_view ProgramSlug(ArtworkProgram program);

}  // namespace quorvane::artwork
