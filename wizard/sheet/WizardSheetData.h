#pragma once
// What the wizard's pages learn from the user, kept by the sheet: the
// finish page registers the set-top box from it. Cancelling the wizard
// drops it.

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::wizard {

enum class LaunchMode : int { kMediaCenter = 0, kNormal = 1 };

struct WizardSheetData {
  std::string caption;  // LAB_IR_LEARNING, every page's title
  int languageIndex = 0;  // 0..9: which banner set (see WizardBanners)
  LaunchMode launchMode = LaunchMode::kNormal;
  std::int32_t intervalSpeed = 0;  // ms between keys, set by the interval page
  int testResult = 0;              // 1: "All keys are correct." on the last test page
  std::string modelFile;           // full path of the learned key file
  int useDatabase = 0;             // box taken from the catalogue: never in this wizard
  std::string brandName;
  std::string deviceName;
  std::int32_t displayMode = 0;
  std::int32_t digital = 0;
  std::int32_t hundredKey = 0;
  std::int32_t inputType = 0;
  std::string cataloguePath;
  bool startAfresh = false;  // set by the preparation page, cleared by the learning page
  bool newSystem = true;     // always a current system here
  int pictureIndex = 0;      // 0..15: the background picture (see WizardBanners)
};

// The pages in sheet order.
enum class PageIndex : int {
  kWelcome = 0,
  kGetReady,
  kInputName,
  kConfirmDisplay,
  kConfirmDigit,
  kConfirmDigit2,
  kConfirmInput,
  kBeforeLearning,
  kLearning,
  kTestPowerKey,
  kTestConduction,
  kIrSignalSpeed,
  kReadyToUse,
};
inline constexpr int kPageCount = 13;

// Dialog ids of the pages, in sheet order; the step message names the page
// being left by its id.
inline constexpr int kPageDialogIds[kPageCount] = {101, 139, 140, 105, 135, 190, 136, 141, 142, 189, 137, 191, 138};

// The page of a dialog id; nothing for an id of no page.
std::optional<PageIndex> PageOfDialog(int dialogId);

// Wizard buttons (combinable).
enum WizardButton : unsigned { kButtonBack = 1, kButtonNext = 2, kButtonFinish = 4 };

// The step message to the sheet: wParam a direction, lParam the dialog id
// of the page being left.
inline constexpr std::uint32_t WM_WIZARD_STEP = 1325;
enum class StepDirection : int { kNext = 1, kNextFromPage = 2, kBack = 3, kBackFromPage = 4 };

}  // namespace quorvane::wizard
