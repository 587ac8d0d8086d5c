// Writes PNGs of the identification, channel-entry and interval pages in
// the wizard sheet, walked with answers picked on the way:
//   xvfb-run -a keywise_intro_screenshots docs/screenshots
// Texts come from the shipped language files (QUORVANE_SOURCE_DIR), the
// artwork from the build tree (QUORVANE_BINARY_DIR); the capture device is
// the in-process simulator. The pages of the other facilities show as
// whatever the program's page table gives.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <functional>

#include "PageTestContext.h"
#include "wizard/ui/ConfirmPageView.h"
#include "wizard/ui/IntervalPageView.h"
#include "wizard/ui/IntervalPages.h"
#include "wizard/ui/IntroPageViews.h"
#include "wizard/ui/IntroPages.h"
#include "wizard/ui/WizardSheetView.h"

namespace {

using quorvane::ui::WizardContext;
using quorvane::ui::WizardPageView;
using quorvane::wizard::PageIndex;

// The intro pages and the interval page are the real views; learning and both test pages are
// placeholders, and every other index comes from the program's own page table.
std::unique_ptr<WizardPageView> Pages(PageIndex index, WizardContext& context, QWidget* parent) {
  using namespace quorvane::ui;
  switch (index) {
    case PageIndex::kWelcome:
      return MakeCIrLearningWelcomePageView(context, parent);
    case PageIndex::kGetReady:
      return MakeCGetReadyPageView(context, parent);
    case PageIndex::kInputName:
      return MakeCInputNamePageView(context, parent);
    case PageIndex::kConfirmDisplay:
      return MakeCConfirmDisplayView(context, parent);
    case PageIndex::kConfirmDigit:
      return MakeCConfirmDigitView(context, parent);
    case PageIndex::kConfirmDigit2:
      return MakeCConfirmDigit2View(context, parent);
    case PageIndex::kConfirmInput:
      return MakeCConfirmInputView(context, parent);
    case PageIndex::kBeforeLearning:
      return MakeCBeforeLearningPageView(context, parent);
    case PageIndex::kIrSignalSpeed:
      return MakeCIrSignalSpeedView(context, parent);
    case PageIndex::kLearning:
    case PageIndex::kTestPowerKey:
    case PageIndex::kTestConduction:
      // Passed over with Next, whatever the real pages would ask.
      return MakePlaceholderPageView(index, parent);
    default:
      return MakeWizardPageView(index, context, parent);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The output folder is required and the language code optional; a missing folder argument exits
  // with 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: keywise_intro_screenshots <output folder> [language code]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "keywise_intro_screenshots: cannot create %s\n", argv[1]);
    return 1;
  }
  quorvane::testing::PageTestContext t;
  // Without a language code the context keeps its default texts.
  if (argc > 2) t.UseLanguage(argv[2]);
  (void)t.hardware().Configure({{"power", "on"}});
  quorvane::ui::WizardSheetView sheet(t.context(), quorvane::wizard::LaunchMode::kNormal, "0409", nullptr, Pages);
  sheet.show();
  (void)QTest::qWaitForWindowExposed(&sheet);

  int failures = 0;
  // Processes pending events, then grabs the whole sheet; a failed save counts a failure, and the
  // walk goes on.
  auto shoot = [&](const char* name) {
    QApplication::processEvents();
    const QString file = out.filePath(QStringLiteral("keywise-%1.png").arg(QString::fromLatin1(name)));
    if (!sheet.grab().save(file)) {
      std::fprintf(stderr, "keywise_intro_screenshots: cannot write %s\n", qPrintable(file));
      ++failures;
    }
  };
  // Clicks the radio `answer` only when the current page is a confirm page that has one, so the
  // call does nothing on any other page.
  auto pick = [&](int answer) {
    auto* view = qobject_cast<quorvane::ui::ConfirmPageView*>(sheet.currentPageView());
    if (view != nullptr && view->radio(answer) != nullptr) view->radio(answer)->click();
  };

  shoot("welcome");
  sheet.GoNext();
  shoot("getready");
  sheet.GoNext();
  // The name is typed only if the name page is really current.
  if (auto* naming = qobject_cast<quorvane::ui::InputNamePageView*>(sheet.currentPageView())) {
    naming->nameEdit()->setFocus();
    QTest::keyClicks(naming->nameEdit(), "Living room cable box");
  }
  shoot("name");
  sheet.GoNext();
  shoot("display");
  sheet.GoNext();
  pick(1);
  shoot("digits");
  sheet.GoNext();
  pick(1);
  shoot("channel123");
  sheet.GoNext();
  pick(1);
  shoot("okenter");
  sheet.GoNext();
  shoot("beforelearning");
  // Past learning and the tests, as after a good test.
  sheet.sheet().data().testResult = 1;
  // At most four steps past learning and the tests; if the interval page is not current by then,
  // the else branch reports it.
  for (int i = 0; i < 4 && sheet.sheet().current() != PageIndex::kIrSignalSpeed; ++i) sheet.GoNext();
  if (auto* interval = qobject_cast<quorvane::ui::IntervalPageView*>(sheet.currentPageView())) {
    shoot("interval");
    interval->choiceList()->setCurrentIndex(3);
    // As in the view test, the pick is completed by emitting activated, since setCurrentIndex
    // alone does not emit it.
    emit interval->choiceList()->activated(3);
    // Three clicks raise the custom value, as the view test shows from 500 to 650.
    for (int i = 0; i < 3; ++i) interval->upArrow()->click();
    shoot("interval-custom");
  } else {
    std::fprintf(stderr, "keywise_intro_screenshots: the interval page was not reached\n");
    ++failures;
  }
  sheet.sheet().data().testResult = 0;
  // Exits 0 only when every shot was written and the interval page was reached.
  return failures == 0 ? 0 : 1;
}
