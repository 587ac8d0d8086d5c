// The banner sets by language, the banner and picture of every step
// message, and the bitmap of a picture index.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "wizard/sheet/WizardBanners.h"

namespace quorvane::wizard {
namespace {

// Codes map to indices 0 to 9 by exact string comparison (rcenu and rceng both give 0, rcfre and
// rcfrc give 1); anything else, including empty, upper-case or padded codes, falls back to 0.
TEST(WizardBannersTest, CountryCodeSelectsTheLanguageIndexAndItsBannerSet) {
  const struct {
    const char* code;
    int index;
    int base;
  } cases[] = {
      {"rcenu", 0, 380}, {"rceng", 0, 380}, {"rcfre", 1, 270}, {"rcfrc", 1, 270}, {"rcspa", 2, 279},
      {"rcger", 3, 310}, {"rcita", 4, 320}, {"rcpor", 5, 330}, {"rcrus", 6, 340}, {"rcgre", 7, 350},
      {"rctrd", 8, 370}, {"rcsim", 9, 360},
      // Anything else is English; the codes are compared exactly.
      {"rcxyz", 0, 380}, {"", 0, 380}, {"RCFRE", 0, 380}, {"rcfre ", 0, 380}, {"rcjpn", 0, 380},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageIndexOfCountry(c.code), c.index) << c.code;
    // The set base follows from the index alone, e.g. index 3 gives 310.
    EXPECT_EQ(BannerSetBase(LanguageIndexOfCountry(c.code)), c.base) << c.code;
  }
  // An index outside the sets has no banners.
  EXPECT_EQ(BannerSetBase(-1), 0);
  EXPECT_EQ(BannerSetBase(10), 0);
}

// A step banner is the set base plus the step's offset: kDone at index 0 is 380 + 8 = 388,
// kLearning at index 1 is 270 + 5 = 275, kInterval at index 9 is 360 + 7 = 367; Banner{} is the
// plain banner, 185 for every index.
TEST(WizardBannersTest, BannerIsTheSetBasePlusTheStepOrThePlainBanner) {
  EXPECT_EQ(BannerResource(Banner{BannerStep::kGetReady}, 0), 380);
  EXPECT_EQ(BannerResource(Banner{BannerStep::kDone}, 0), 388);
  EXPECT_EQ(BannerResource(Banner{BannerStep::kLearning}, 1), 275);
  EXPECT_EQ(BannerResource(Banner{BannerStep::kInterval}, 9), 367);
  EXPECT_EQ(BannerResource(Banner{}, 3), 185);
  EXPECT_EQ(BannerResource(Banner{}, 0), 185);
}

// Pictures 1 to 15 map to 288 to 302 (index + 287); 0 and every index outside 1 to 15 give 139.
TEST(WizardBannersTest, PictureIndexSelectsItsBitmap) {
  const struct {
    int index;
    int resource;
  } cases[] = {{0, 139}, {1, 288}, {2, 289}, {3, 290}, {14, 301}, {15, 302}, {16, 139}, {-1, 139}, {288, 139}};
  for (const auto& c : cases) EXPECT_EQ(BackgroundResource(c.index), c.resource) << c.index;
}

// One cell of the step table: leaving `dialog` in direction `wParam` with
// the sheet's Digital and test result.
struct StepCase {
  // 1 and 3 are Next and Back; the table also covers 2 and 4 and values that are no direction.
  int wParam;
  int dialog;
  int digital;
  int testResult;
  // Empty when the message changes nothing on screen.
  std::optional<StepDisplay> expected;
};

// An absent picture means the step leaves whatever picture the entered page set.
std::optional<StepDisplay> Steps(BannerStep step, std::optional<int> picture = std::nullopt) {
  return StepDisplay{Banner{step}, picture};
}

// Rows where digital or testResult choose the path: leaving 135 forward shows kMaxDigit for
// digital 1 and kConfirmInput for 0 or 2; leaving 189 or 137 forward goes on only for testResult 1
// and otherwise returns to kLearning with picture 3.
TEST(WizardBannersTest, EveryStepMessageShowsItsBannerAndPicture) {
  using S = BannerStep;
  const std::optional<StepDisplay> none;
  const StepCase cases[] = {
      // Next.
      {1, 101, 0, 0, Steps(S::kGetReady, 2)},
      {1, 139, 0, 0, Steps(S::kDeviceNaming, 0)},
      {1, 140, 0, 0, Steps(S::kOnScreenDisplay)},
      {1, 105, 0, 0, Steps(S::kMaxDigit)},
      {1, 135, 1, 0, Steps(S::kMaxDigit)},
      {1, 135, 0, 0, Steps(S::kConfirmInput)},
      {1, 135, 2, 0, Steps(S::kConfirmInput)},
      {1, 190, 1, 0, Steps(S::kConfirmInput)},
      {1, 136, 0, 0, Steps(S::kLearning, 3)},
      {1, 141, 0, 0, Steps(S::kLearning, 0)},
      {1, 142, 0, 0, Steps(S::kTest, 0)},
      {1, 189, 0, 1, Steps(S::kTest, 0)},
      {1, 189, 0, 0, Steps(S::kLearning, 3)},
      {1, 137, 0, 1, Steps(S::kInterval, 0)},
      {1, 137, 0, 0, Steps(S::kLearning, 3)},
      {1, 137, 0, 2, Steps(S::kLearning, 3)},
      {1, 191, 0, 0, Steps(S::kDone, 15)},
      {1, 138, 0, 0, none},
      // Back.
      {3, 101, 0, 0, none},
      {3, 139, 0, 0, StepDisplay{Banner{}, 1}},
      {3, 140, 0, 0, Steps(S::kGetReady, 2)},
      {3, 105, 0, 0, Steps(S::kDeviceNaming, 0)},
      {3, 135, 0, 0, Steps(S::kOnScreenDisplay)},
      {3, 190, 1, 0, Steps(S::kMaxDigit)},
      {3, 136, 0, 0, Steps(S::kMaxDigit)},
      {3, 136, 1, 0, Steps(S::kMaxDigit)},
      {3, 141, 0, 0, Steps(S::kConfirmInput)},
      {3, 142, 0, 0, Steps(S::kLearning, 3)},
      {3, 189, 0, 0, Steps(S::kLearning, 0)},
      {3, 137, 0, 1, Steps(S::kTest, 0)},
      {3, 191, 0, 0, Steps(S::kTest, 0)},
      {3, 138, 0, 0, Steps(S::kInterval, 0)},
      // The preparation and learning pages' own numbers are the same directions.
      {2, 141, 0, 0, Steps(S::kLearning, 0)},
      {4, 142, 0, 0, Steps(S::kLearning, 3)},
      {2, 189, 0, 0, Steps(S::kLearning, 3)},
      // No direction, or no page of the wizard.
      {0, 101, 0, 0, none},
      {5, 140, 0, 0, none},
      {-1, 140, 0, 0, none},
      {1, 999, 0, 0, none},
      {3, 0, 0, 0, none},
  };
  for (const auto& c : cases) {
    // A fresh default sheet per row, so only digital and testResult differ between rows.
    WizardSheetData sheet;
    sheet.digital = c.digital;
    sheet.testResult = c.testResult;
    const auto shown = StepDisplayFor(c.wParam, c.dialog, sheet);
    // ASSERT here so the dereferences below only run when a display is present.
    ASSERT_EQ(shown.has_value(), c.expected.has_value()) << "wParam " << c.wParam << " dialog " << c.dialog;
    if (!shown) continue;
    EXPECT_EQ(shown->banner.step, c.expected->banner.step) << "wParam " << c.wParam << " dialog " << c.dialog;
    EXPECT_EQ(shown->picture, c.expected->picture) << "wParam " << c.wParam << " dialog " << c.dialog;
  }
}

}  // namespace
}  // namespace quorvane::wizard
