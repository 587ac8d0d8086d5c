// The wizard sheet offscreen: the buttons each page asks for, moving with
// them, the banner and picture it paints, the cancel question on Cancel,
// Esc and close, Finish, the focus request to the tray, and what goes with
// the sheet.

#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "common/artwork/ArtworkTable.h"
#include "common/settings/DeviceRegistry.h"
#include "common/ui/SkinBitmap.h"
#include "tests/wizard/ui-sheet/KeywiseViewFixture.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/WizardSheetView.h"

// The page model is a PlaceholderPage built for the given index, so the sheet sees an ordinary
// page there while only Refresh calls are counted.
Q_DECLARE_METATYPE(quorvane::wizard::PageIndex)

namespace quorvane::ui {

using wizard::PageIndex;

// A page view that counts how often the sheet asked it to show its state.
class CountingPageView final : public WizardPageView {
  Q_OBJECT

 public:
  CountingPageView(PageIndex index, QWidget* parent) : WizardPageView(parent), model_(index) {}
  wizard::WizardPage& model() override { return model_; }
  void Refresh() override { ++refreshes; }
  // Incremented on every Refresh call; the tests read it to see how many times the sheet showed
  // this page.
  int refreshes = 0;

 private:
  PlaceholderPage model_;
};

class WizardSheetViewTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt by init and dropped by cleanup, so every test starts with a fresh store, prompt
  // recorder and tray log.
  std::unique_ptr<testing::KeywiseViewFixture> fixture_;

  // Builds a sheet with language code 0409, no parent and the fixture's placeholder page factory;
  // tests needing another language or factory construct the sheet themselves.
  std::unique_ptr<WizardSheetView> MakeSheet(wizard::LaunchMode mode = wizard::LaunchMode::kNormal) {
    return std::make_unique<WizardSheetView>(fixture_->context(), mode, "0409", nullptr,
                                             testing::KeywiseViewFixture::Placeholders);
  }

  // Moves forward only, clicking Next until the current page reaches the index; a target behind
  // the current page leaves the sheet where it is.
  static void GoTo(WizardSheetView& view, PageIndex index) {
    while (view.sheet().current() < index) view.nextButton()->click();
  }

  // Loads one artwork resource from the build's data folder; a load error yields a null image,
  // which the caller checks before comparing pixels.
  static QImage Artwork(int resource) {
    auto image = LoadSkinBitmap(
        artwork::ArtworkPath(artwork::ArtworkProgram::Keywise, resource, testing::BuildDataFolder()));
    return image.ok() ? *image : QImage();
  }

 private slots:
  void init() { fixture_ = std::make_unique<testing::KeywiseViewFixture>(); }
  void cleanup() { fixture_.reset(); }

  // One row per kind of page: whether Back is enabled, whether Next is enabled, and whether Finish
  // is shown in place of Next.
  void buttonsFollowThePage_data() {
    QTest::addColumn<PageIndex>("page");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("finish");
    QTest::newRow("welcome: Next") << PageIndex::kWelcome << false << true << false;
    QTest::newRow("naming: Back and Next") << PageIndex::kInputName << true << true << false;
    QTest::newRow("interval: Back and Next") << PageIndex::kIrSignalSpeed << true << true << false;
    QTest::newRow("finish: Back and Finish") << PageIndex::kReadyToUse << true << false << true;
  }
  void buttonsFollowThePage() {
    QFETCH(PageIndex, page);
    QFETCH(bool, back);
    QFETCH(bool, next);
    QFETCH(bool, finish);
    auto view = MakeSheet();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    GoTo(*view, page);
    QCOMPARE(view->sheet().current(), page);
    QCOMPARE(view->backButton()->isEnabled(), back);
    QCOMPARE(view->nextButton()->isVisible(), !finish);
    QCOMPARE(view->nextButton()->isEnabled(), next);
    QCOMPARE(view->finishButton()->isVisible(), finish);
    QVERIFY(view->cancelButton()->isEnabled());
    // Every button needs a non-empty accessible name and must lie wholly inside the sheet; the
    // object name labels a failure.
    for (QPushButton* b : {view->backButton(), view->nextButton(), view->finishButton(), view->cancelButton()}) {
      QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
      QVERIFY(view->rect().contains(b->geometry()));
    }
    QCOMPARE(view->backButton()->accessibleName(), QStringLiteral("< Back"));
    QCOMPARE(view->windowTitle(), QStringLiteral("Keywise"));
  }

  void nextAndBackShowTheirPageAndRefreshIt() {
    std::vector<CountingPageView*> views(wizard::kPageCount, nullptr);
    // The factory stores each page view it builds by index, so the test can compare the stack's
    // current widget and each view's Refresh count.
    WizardSheetView view(fixture_->context(), wizard::LaunchMode::kNormal, "0409", nullptr,
                         [&views](PageIndex index, WizardContext&, QWidget* parent) {
                           auto page = std::make_unique<CountingPageView>(index, parent);
                           views[static_cast<std::size_t>(index)] = page.get();
                           return page;
                         });
    auto* stack = view.findChild<QStackedWidget*>();
    QVERIFY(stack != nullptr);
    QCOMPARE(stack->currentWidget(), views[0]);
    // The first page is shown and refreshed once when the sheet is built, before any click.
    QCOMPARE(views[0]->refreshes, 1);
    view.nextButton()->click();
    view.nextButton()->click();
    QCOMPARE(stack->currentWidget(), views[2]);
    QCOMPARE(view.currentPageView(), views[2]);
    view.backButton()->click();
    QCOMPARE(stack->currentWidget(), views[1]);
    // Page 1 was refreshed when Next reached it and again when Back returned to it; page 2 only
    // once, when it was shown.
    QCOMPARE(views[1]->refreshes, 2);
    QCOMPARE(views[2]->refreshes, 1);
    // The learning page, index 8, was never visited, yet pageView returns the view the factory
    // made for it.
    QCOMPARE(view.pageView(PageIndex::kLearning), views[8]);
  }

  void onlyTheCurrentPageSetsTheButtons() {
    auto view = MakeSheet();
    GoTo(*view, PageIndex::kLearning);
    QVERIFY(view->nextButton()->isEnabled());
    // Only the current page's buttonsChanged counts: here the learning page offers Back alone, so
    // Next turns disabled, and the welcome page's later request changes nothing.
    emit view->pageView(PageIndex::kLearning)->buttonsChanged(wizard::kButtonBack);
    QVERIFY(!view->nextButton()->isEnabled());
    QVERIFY(view->backButton()->isEnabled());
    // A button the page does not offer does nothing.
    view->GoNext();
    QCOMPARE(view->sheet().current(), PageIndex::kLearning);
    emit view->pageView(PageIndex::kWelcome)->buttonsChanged(wizard::kButtonBack | wizard::kButtonNext);
    QVERIFY(!view->nextButton()->isEnabled());
    emit view->pageView(PageIndex::kLearning)->buttonsChanged(wizard::kButtonBack | wizard::kButtonNext);
    QVERIFY(view->nextButton()->isEnabled());
  }

  void paintsTheBackgroundPictureAndTheStepBanner() {
    auto view = MakeSheet();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    (void)view->grab();
    QCOMPARE(view->paintedBackground(), 139);
    QVERIFY(!view->paintedBanner().has_value());  // none before the first step

    view->nextButton()->click();  // welcome -> Get Ready: step 0, picture 2
    QImage shot = view->grab().toImage();
    // The first step's banner is resource 380 and picture 2 is resource 289; both are loaded from
    // disk so pixels can be compared.
    QCOMPARE(view->paintedBanner(), std::optional<int>(380));
    QCOMPARE(view->paintedBackground(), 289);
    const QImage banner = Artwork(380);
    const QImage picture = Artwork(289);
    QVERIFY(!banner.isNull() && !picture.isNull());
    // The banner spans the full width and a twelfth of the height, and the first three sample
    // points sit in that strip.
    QCOMPARE(banner.size(), QSize(WizardSheetView::kWidth, WizardSheetView::kHeight / 12));
    // The banner covers the top twelfth; the picture shows below it where
    // no control sits.
    for (const QPoint p : {QPoint(3, 3), QPoint(320, 20), QPoint(636, 37)}) {
      QCOMPARE(shot.pixelColor(p), banner.pixelColor(p));
    }
    for (const QPoint p : {QPoint(3, 60), QPoint(630, 300), QPoint(4, 470)}) {
      QCOMPARE(shot.pixelColor(p), picture.pixelColor(p));
    }

    // A page that picks an answer changes the picture and has the sheet repaint.
    view->sheet().data().pictureIndex = 5;
    emit view->currentPageView()->sheetChanged();
    // Picture ids here go up by one per picture index (1 is 288, 2 is 289), so index 5 expects
    // 292; QTRY polls because the repaint may come after the signal returns.
    QTRY_COMPARE(view->paintedBackground(), 292);

    view->backButton()->click();  // Get Ready -> welcome: plain banner, picture 1
    (void)view->grab();
    QCOMPARE(view->paintedBanner(), std::optional<int>(185));
    QCOMPARE(view->paintedBackground(), 288);
  }

  void aMissingPictureStillPaintsTheSheet() {
    // Points the data folder at another folder inside the fixture's folder; the banner id must
    // stay 380 while a painted colour fills the picture area.
    fixture_->context().dataFolder = fixture_->folder().File("no-artwork");
    auto view = MakeSheet();
    view->nextButton()->click();
    const QImage shot = view->grab().toImage();
    QCOMPARE(view->paintedBanner(), std::optional<int>(380));
    QVERIFY(shot.pixelColor(320, 200).blue() > shot.pixelColor(320, 200).red());  // the painted blue
  }

  void theBannerSetFollowsTheCountryMap() {
    // Writes a country map value for language code 0C0C; a sheet built with that code must pick
    // banner 270 for the first step instead of 380.
    QVERIFY(fixture_->store().WriteString(Hive::LocalMachine, "SOFTWARE\\Quorvane\\Common\\Country", "0C0C",
                                          "rcfrc"));
    WizardSheetView french(fixture_->context(), wizard::LaunchMode::kNormal, "0C0C", nullptr,
                           testing::KeywiseViewFixture::Placeholders);
    french.nextButton()->click();
    (void)french.grab();
    QCOMPARE(french.paintedBanner(), std::optional<int>(270));
  }

  void cancelEscAndCloseAskBeforeTheWizardEnds_data() {
    QTest::addColumn<int>("how");  // 0 Cancel button, 1 Esc, 2 window close
    QTest::newRow("cancel button") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("close") << 2;
  }
  void cancelEscAndCloseAskBeforeTheWizardEnds() {
    QFETCH(int, how);
    auto view = MakeSheet();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    GoTo(*view, PageIndex::kConfirmDigit);
    auto& prompts = fixture_->prompts();
    auto attempt = [&] {
      if (how == 0) view->cancelButton()->click();
      if (how == 1) QTest::keyClick(view.get(), Qt::Key_Escape);
      if (how == 2) view->close();
    };
    // Answering no keeps the sheet open on the same page, whichever way cancelling was asked for.
    prompts.answer = false;
    attempt();
    QVERIFY(view->isVisible());
    QCOMPARE(view->sheet().current(), PageIndex::kConfirmDigit);
    prompts.answer = true;
    attempt();
    QVERIFY(!view->isVisible());
    QCOMPARE(view->result(), int(QDialog::Rejected));
    // Both attempts asked, and the confirm-digit page's question is the one about unfinished
    // learning.
    QCOMPARE(prompts.asked.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(prompts.asked[0]),
             QStringLiteral("IR learning is not completed! Do you want to end the process?"));
  }

  void finishAcceptsTheSheet() {
    auto view = MakeSheet();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    GoTo(*view, PageIndex::kReadyToUse);
    // Finish closes with Accepted and asks nothing, unlike Cancel.
    view->finishButton()->click();
    QVERIFY(!view->isVisible());
    QCOMPARE(view->result(), int(QDialog::Accepted));
    QVERIFY(fixture_->prompts().asked.empty());
  }

  void showingTheSheetAsksTheTrayToBringItForwardOnce() {
    auto view = MakeSheet();
    QVERIFY(fixture_->postedToTray.empty());
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Hiding and showing again must not post a second focus request: the tray gets exactly one
    // message.
    view->hide();
    view->show();
    QCOMPARE(fixture_->postedToTray, std::vector<std::uint32_t>{wizard::WM_FOCUS_WIZARD});
  }

  void theLaunchModeReachesTheSheetData() {
    auto view = MakeSheet(wizard::LaunchMode::kMediaCenter);
    QCOMPARE(view->sheet().data().launchMode, wizard::LaunchMode::kMediaCenter);
    // The context's sheet data and the sheet's own data are the same object.
    QCOMPARE(&view->context().sheet, &view->sheet().data());
  }

  void theSheetsEndUnlocksThePlugIn() {
    // The lock flag is set before the sheet exists; destroying the sheet, from a page past the
    // start, must write it back to 0.
    QVERIFY(fixture_->store().WriteDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock", 1));
    auto view = MakeSheet();
    GoTo(*view, PageIndex::kConfirmDisplay);
    view.reset();
    QCOMPARE(fixture_->store().ReadDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock"),
             std::optional<std::uint32_t>(0));
  }
};

}  // namespace quorvane::ui

QTEST_MAIN(quorvane::ui::WizardSheetViewTest)
#include "WizardSheetViewTest.moc"
