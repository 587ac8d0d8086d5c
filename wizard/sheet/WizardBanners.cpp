/*
 * Maps wizard state to bitmaps: a country code to a language index, that index to the first bitmap
 * of its banner set, and a step message (direction plus dialog id of the page being left) to a
 * banner step and an optional background picture. StepDisplayFor splits the direction with
 * IsForwardStep, then looks the page up in the Forward or Backward table; only Forward reads the
 * sheet. BannerResource and BackgroundResource turn the chosen banner and picture index into
 * bitmap ids, falling back to the plain banner or plain background.
 */
#include "wizard/sheet/WizardBanners.h"

#include <array>
#include <utility>

#include "common/artwork/ArtworkTable.h"

namespace quorvane::wizard {
namespace {

using S = BannerStep;

// Several codes share an index (rcenu and rceng are both 0); the lookup is a linear scan in which
// the first match wins.
constexpr std::array<std::pair<std::string_view, int>, 12> kCountryIndex = {{
    {"rcenu", 0},
    {"rceng", 0},
    {"rcfre", 1},
    {"rcfrc", 1},
    {"rcspa", 2},
    {"rcger", 3},
    {"rcita", 4},
    {"rcpor", 5},
    {"rcrus", 6},
    {"rcgre", 7},
    {"rctrd", 8},
    {"rcsim", 9},
}};

// By default there is no picture, so the sheet keeps the background it already shows.
StepDisplay Show(S step, std::optional<int> picture = std::nullopt) { return {Banner{step}, picture}; }

std::optional<StepDisplay> Forward(int dialogId, const WizardSheetData& sheet) {
  // Only a test result of exactly 1 counts as passed; any other value sends the display back to
  // the learning step with picture 3.
  const bool testPassed = sheet.testResult == 1;
  switch (dialogId) {
    case 101: return Show(S::kGetReady, 2);
    case 139: return Show(S::kDeviceNaming, 0);
    case 140: return Show(S::kOnScreenDisplay);
    case 105: return Show(S::kMaxDigit);
    // Without three digits the channel-123 page is skipped: the OK/Enter
    // step comes next, else the channel-123 page (still "Max Digit").
    case 135: return Show(sheet.digital == 1 ? S::kMaxDigit : S::kConfirmInput);
    case 190: return Show(S::kConfirmInput);
    case 136: return Show(S::kLearning, 3);
    case 141: return Show(S::kLearning, 0);
    case 142: return Show(S::kTest, 0);
    case 189: return testPassed ? Show(S::kTest, 0) : Show(S::kLearning, 3);
    case 137: return testPassed ? Show(S::kInterval, 0) : Show(S::kLearning, 3);
    case 191: return Show(S::kDone, 15);
    default: return std::nullopt;  // the finish page has no Next; unknown pages
  }
}

std::optional<StepDisplay> Backward(int dialogId) {
  switch (dialogId) {
    // The only cell that chooses the plain banner: Banner{} has no step.
    case 139: return StepDisplay{Banner{}, 1};
    case 140: return Show(S::kGetReady, 2);
    case 105: return Show(S::kDeviceNaming, 0);
    case 135: return Show(S::kOnScreenDisplay);
    case 190: return Show(S::kMaxDigit);
    case 136: return Show(S::kMaxDigit);
    case 141: return Show(S::kConfirmInput);
    case 142: return Show(S::kLearning, 3);
    case 189: return Show(S::kLearning, 0);
    case 137: return Show(S::kTest, 0);
    case 191: return Show(S::kTest, 0);
    case 138: return Show(S::kInterval, 0);
    default: return std::nullopt;  // the welcome page has no Back; unknown pages
  }
}

}  // namespace

int LanguageIndexOfCountry(std::string_view code) {
  for (const auto& [country, index] : kCountryIndex) {
    // The comparison is exact and case-sensitive, so "RCFRE" finds nothing and falls through to 0.
    if (country == code) return index;
  }
  return 0;
}

int BannerSetBase(int languageIndex) {
  // A negative index, or one at or past the table's size, gives 0 instead of a table read.
  if (languageIndex < 0 || languageIndex >= static_cast<int>(artwork::res::kBannerSetBase.size())) return 0;
  return artwork::res::kBannerSetBase[static_cast<std::size_t>(languageIndex)];
}

int BannerResource(const Banner& banner, int languageIndex) {
  if (!banner.step) return artwork::res::kWizardPlainBanner;
  // Steps count from 0, so kMaxDigit (3) in a language set whose base is B gives bitmap B + 3.
  return BannerSetBase(languageIndex) + static_cast<int>(*banner.step);
}

std::optional<bool> IsForwardStep(int wParam) {
  // A wParam outside the four named directions matches no case and falls through to nothing.
  switch (static_cast<StepDirection>(wParam)) {
    case StepDirection::kNext:
    case StepDirection::kNextFromPage:
      return true;
    case StepDirection::kBack:
    case StepDirection::kBackFromPage:
      return false;
  }
  return std::nullopt;
}

std::optional<StepDisplay> StepDisplayFor(int wParam, int dialogId, const WizardSheetData& sheet) {
  const auto forward = IsForwardStep(wParam);
  if (!forward) return std::nullopt;
  return *forward ? Forward(dialogId, sheet) : Backward(dialogId);
}

int BackgroundResource(int pictureIndex) {
  if (pictureIndex >= 1 && pictureIndex <= artwork::res::kWizardPictureCount) {
    // Picture 1 is the base bitmap itself, so picture 3 is base + 2; 0 and negatives get the plain
    // background.
    return artwork::res::kWizardPictureBase + (pictureIndex - 1);
  }
  return artwork::res::kWizardPlainBackground;
}

}  // namespace quorvane::wizard
