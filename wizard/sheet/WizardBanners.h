#pragma once
// Which step banner and background picture the sheet shows: the banner set
// of the wizard's language, the banner and picture that each step message
// chooses, and the bitmap of a picture index.

#include <optional>
#include <string_view>

#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::wizard {

// The language index 0..9 of a country code ("rcenu" and "rceng" 0,
// "rcfre" and "rcfrc" 1, ... "rcsim" 9); 0 for any other code.
int LanguageIndexOfCountry(std::string_view code);

// The first bitmap of the banner set of a language index (step s is base +
// s); 0 for an index outside 0..9.
int BannerSetBase(int languageIndex);

// Steps the banner highlights.
enum class BannerStep : int {
  kGetReady = 0,
  kDeviceNaming,
  kOnScreenDisplay,
  kMaxDigit,
  kConfirmInput,
  kLearning,
  kTest,
  kInterval,
  kDone,
};

// The banner bitmap: a step of the language's set, or the plain banner
// without steps (185).
struct Banner {
  std::optional<BannerStep> step;  // nothing: the plain banner
  bool operator==(const Banner&) const = default;
};
int BannerResource(const Banner& banner, int languageIndex);

// What one step message shows: the banner, and a new background picture
// index when the move changes it (nothing leaves the picture as it is).
struct StepDisplay {
  Banner banner;
  std::optional<int> picture;
  bool operator==(const StepDisplay&) const = default;
};

// Next (1 and 2) or Back (3 and 4); nothing for any other number.
std::optional<bool> IsForwardStep(int wParam);

// The display for leaving the page `dialogId` in the direction `wParam`,
// with the sheet's Digital and test result deciding where the table says
// so. Nothing when the table has no cell for it (Next on the finish page,
// Back on the welcome page, an unknown page or direction).
std::optional<StepDisplay> StepDisplayFor(int wParam, int dialogId, const WizardSheetData& sheet);

// The bitmap of a background picture index: 288 + (index - 1) for 1..15,
// the plain background 139 for any other index.
int BackgroundResource(int pictureIndex);

}  // namespace quorvane::wizard
