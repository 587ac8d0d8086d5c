/*
 * Maps each wizard page index to a view. A page gets its real view when its facility's header is
 * part of the build; otherwise it gets a placeholder naming the page class and dialog id. Each
 * __has_include check defines one macro, and each macro turns on that facility's group of cases in
 * MakeWizardPageView. Pages whose cases are left out fall to the default.
 */
#include "wizard/ui/WizardPageTable.h"

#include <QString>

#include "wizard/ui/PlaceholderPageView.h"

// Each facility's pages, where the program has them.
#if __has_include("wizard/ui/IntroPages.h")
#include "wizard/ui/IntroPages.h"
#define KEYWISE_HAS_INTRO_PAGES 1
#endif
#if __has_include("wizard/ui/LearningPages.h")
#include "wizard/ui/LearningPages.h"
#define KEYWISE_HAS_LEARNING_PAGES 1
#endif
#if __has_include("wizard/ui/IntervalPages.h")
#include "wizard/ui/IntervalPages.h"
#define KEYWISE_HAS_INTERVAL_PAGE 1
#endif

namespace quorvane::ui {
namespace {

using wizard::PageIndex;

// Indexed by the PageIndex value, so the names must follow the enum's order. Because the size is
// kPageCount, a list that is too short still compiles and leaves null entries at the end.
constexpr const char* kPageClasses[wizard::kPageCount] = {
    "CIrLearningWelcomePage", "CGetReadyPage",       "CInputNamePage",      "CConfirmDisplay", "CConfirmDigit",
    "CConfirmDigit2",         "CConfirmInput",       "CBeforeLearningPage", "CLearningPage",   "CTestPowerKey",
    "CTestConductionPage",    "CIrSignalSpeed",      "CReadyToUsePage",
};

}  // namespace

// index must be one of the kPageCount pages; the value is used directly as the array index.
const char* PageClassName(PageIndex index) { return kPageClasses[static_cast<int>(index)]; }

std::unique_ptr<WizardPageView> MakePlaceholderPageView(PageIndex index, QWidget* parent) {
  // For the welcome page the title is "CIrLearningWelcomePage (" followed by kPageDialogIds[0] and
  // ")".
  const int i = static_cast<int>(index);
  return std::make_unique<PlaceholderPageView>(
      index, QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kPageClasses[i])).arg(wizard::kPageDialogIds[i]), parent);
}

// context goes unused when no facility header is found, hence [[maybe_unused]].
std::unique_ptr<WizardPageView> MakeWizardPageView(PageIndex index, [[maybe_unused]] WizardContext& context,
                                                   QWidget* parent) {
  switch (index) {
#ifdef KEYWISE_HAS_INTRO_PAGES
    case PageIndex::kWelcome: return MakeCIrLearningWelcomePageView(context, parent);
    case PageIndex::kGetReady: return MakeCGetReadyPageView(context, parent);
    case PageIndex::kInputName: return MakeCInputNamePageView(context, parent);
    case PageIndex::kConfirmDisplay: return MakeCConfirmDisplayView(context, parent);
    case PageIndex::kConfirmDigit: return MakeCConfirmDigitView(context, parent);
    case PageIndex::kConfirmDigit2: return MakeCConfirmDigit2View(context, parent);
    case PageIndex::kConfirmInput: return MakeCConfirmInputView(context, parent);
    case PageIndex::kBeforeLearning: return MakeCBeforeLearningPageView(context, parent);
#endif
#ifdef KEYWISE_HAS_LEARNING_PAGES
    case PageIndex::kLearning: return MakeCLearningPageView(context, parent);
    case PageIndex::kTestPowerKey: return MakeCTestPowerKeyView(context, parent);
    case PageIndex::kTestConduction: return MakeCTestConductionPageView(context, parent);
    case PageIndex::kReadyToUse: return MakeCReadyToUsePageView(context, parent);
#endif
#ifdef KEYWISE_HAS_INTERVAL_PAGE
    case PageIndex::kIrSignalSpeed: return MakeCIrSignalSpeedView(context, parent);
#endif
    // Every page whose case was not compiled in gets the placeholder, so the sheet always has a
    // view for each index.
    default:
      return MakePlaceholderPageView(index, parent);
  }
}

}  // namespace quorvane::ui
