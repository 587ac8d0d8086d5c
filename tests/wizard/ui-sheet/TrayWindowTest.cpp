// The tray window offscreen (a desktop without a notification area): its
// endpoint, the notice that there is no tray, the menu, one wizard at a
// time with the launch mode asked for, the icon bringing an open wizard or
// device list forward, and Exit.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "common/ui/MessageBoxView.h"
#include "common/ui/QtLoopBridge.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/winmsg/RemoteWindow.h"
#include "tests/wizard/ui-sheet/KeywiseViewFixture.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/TrayMenu.h"
#include "wizard/ui/TrayWindow.h"
#include "wizard/ui/WizardSheetView.h"

namespace quorvane::ui {

using platform::WindowMessage;

// init gives each test a fresh fixture and loop bridge; cleanup drops the bridge before the
// fixture because the bridge was made on the fixture's loop.
class TrayWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<testing::KeywiseViewFixture> fixture_;
  std::unique_ptr<QtLoopBridge> bridge_;
  // Counts calls of the quit option, reset in init.
  int quits_ = 0;

  // Placeholders stand in for every page, so these tests do not depend on page content; notice
  // decides whether a missing tray is also shown in a window.
  std::unique_ptr<TrayWindow> MakeTray(bool notice = false) {
    TrayWindow::Options options;
    options.languageId = "0409";
    options.pages = testing::KeywiseViewFixture::Placeholders;
    options.noticeWithoutTray = notice;
    options.quit = [this] { ++quits_; };
    return std::make_unique<TrayWindow>(fixture_->context(), std::move(options));
  }

  // Runs `inside` once the modal window that `open` shows is up; closes
  // whatever is still open after it.
  static void WhileOpen(const std::function<QWidget*()>& open, const std::function<void()>& inside) {
    // singleShot(0) fires once the caller has entered the modal window's event loop; a failing
    // QVERIFY there returns only from this lambda.
    QTimer::singleShot(0, [open, inside] {
      QWidget* window = open();
      QVERIFY(window != nullptr);
      inside();
    });
  }

 private slots:
  void init() {
    fixture_ = std::make_unique<testing::KeywiseViewFixture>();
    QVERIFY(fixture_->busOk());
    auto bridge = QtLoopBridge::Create(fixture_->context().loop);
    QVERIFY(bridge.ok());
    bridge_ = std::move(*bridge);
    quits_ = 0;
  }
  void cleanup() {
    bridge_.reset();
    fixture_.reset();
  }

  void withoutANotificationAreaItSaysSoOnceAndServesItsWindow() {
    platform::DebugCapture debug;
    auto tray = MakeTray(true);
    QVERIFY(tray->Create().ok());
    QVERIFY(!tray->trayAvailable());
    QVERIFY(!tray->icon()->isVisible());
    QVERIFY(tray->noTrayNotice() != nullptr);
    QVERIFY(tray->noTrayNotice()->isVisible());
    QVERIFY(!tray->noTrayNotice()->isModal());
    QVERIFY(tray->noTrayNotice()->messageLabel()->text().startsWith(
        QStringLiteral("There is no notification area on this desktop.")));
    int said = 0;
    // Counts the captured debug lines that mention the missing area; exactly one is allowed.
    for (const std::string& line : debug.Lines()) said += line.find("no notification area") != std::string::npos;
    QCOMPARE(said, 1);
    // Other programs find the window by class and title.
    QVERIFY(platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle).has_value());
    // Without the notice option only the debug output says it.
    tray.reset();
    auto quiet = MakeTray(false);
    QVERIFY(quiet->Create().ok());
    // Without the notice option no notice window exists at all.
    QVERIFY(quiet->noTrayNotice() == nullptr);
  }

  void aSecondWindowOfTheClassIsRefusedButTheTrayStillWorks() {
    auto first = MakeTray();
    QVERIFY(first->Create().ok());
    auto second = MakeTray();
    // The second Create fails because the first holds the window, yet its model still builds the
    // five menu entries, the separator included.
    QVERIFY(!second->Create().ok());
    QCOMPARE(second->model().MenuEntries().size(), std::size_t(5));
  }

  void theMenuShowsTheEntriesAndRunsTheirCommands() {
    auto tray = MakeTray();
    QVERIFY(tray->Create().ok());
    // A context activation must open the menu; QTRY_VERIFY waits until it is visible.
    emit tray->icon()->activated(QSystemTrayIcon::Context);
    TrayMenu* menu = tray->menu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->sideTitle(), QStringLiteral("Velmora"));
    QStringList texts;
    // Separators are listed as "-" so the order of entries and separators is checked together.
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{"Schedule Record", "Device Manager", "Play Media", "-", "Exit"}));
    // No TotalMedia here: Play Media says so.
    menu->ActionFor(wizard::kCommandPlayMedia)->trigger();
    // Exactly one message is shown for Play Media.
    QCOMPARE(fixture_->prompts().shown.size(), std::size_t(1));
    menu->ActionFor(wizard::kCommandExit)->trigger();
    QCOMPARE(quits_, 1);
  }

  // wParam 0 asks for a normal launch, 1 for Media Center, and any other value falls back to
  // normal.
  void startRequestsRunOneWizardInTheModeAsked_data() {
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<int>("mode");
    QTest::newRow("normal") << quint64(0) << int(wizard::LaunchMode::kNormal);
    QTest::newRow("Media Center") << quint64(1) << int(wizard::LaunchMode::kMediaCenter);
    QTest::newRow("any other") << quint64(7) << int(wizard::LaunchMode::kNormal);
  }
  void startRequestsRunOneWizardInTheModeAsked() {
    QFETCH(quint64, wParam);
    QFETCH(int, mode);
    auto tray = MakeTray();
    QVERIFY(tray->Create().ok());
    TrayWindow* t = tray.get();
    WizardSheetView* seen = nullptr;
    int menus = 0;
    // The check is armed before the request is sent; the send blocks until the wizard closes, so
    // the lambda runs while it is open.
    WhileOpen([t] { return t->openWizard(); },
              [&] {
                seen = t->openWizard();
                QCOMPARE(int(seen->sheet().data().launchMode), mode);
                QVERIFY(seen->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                // Further requests and the icon only bring this wizard forward.
                t->context().sendToTray(wizard::WM_START_WIZARD, 0, 0);
                emit t->icon()->activated(QSystemTrayIcon::Context);
                menus += t->menu()->isVisible();
                QCOMPARE(t->openWizard(), seen);
                // Answering yes to the cancel confirmation lets the wizard close; asked.size() of
                // 1 later shows it was asked once.
                fixture_->prompts().answer = true;
                seen->cancelButton()->click();
              });
    // True once the wizard has closed, after the inner lambda has run.
    QVERIFY(t->context().sendToTray(wizard::WM_START_WIZARD, wParam, 0));
    // The request returns when the wizard has closed.
    QVERIFY(seen != nullptr);
    QVERIFY(tray->openWizard() == nullptr);
    QCOMPARE(menus, 0);
    QCOMPARE(fixture_->prompts().asked.size(), std::size_t(1));
  }

  void aMediaCenterLaunchHidesTheFinishPagesSchedulerOption_data() {
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<bool>("optionShown");
    QTest::newRow("normal") << quint64(0) << true;
    QTest::newRow("Media Center") << quint64(1) << false;
  }
  void aMediaCenterLaunchHidesTheFinishPagesSchedulerOption() {
    QFETCH(quint64, wParam);
    QFETCH(bool, optionShown);
    // No pages option is set, so the finish page is the real one.
    TrayWindow::Options options;
    options.languageId = "0409";
    options.noticeWithoutTray = false;
    options.quit = [] {};
    // The program's own pages: the finish page is the real one.
    TrayWindow tray(fixture_->context(), std::move(options));
    QVERIFY(tray.Create().ok());
    std::optional<bool> shown;
    WhileOpen([&tray] { return tray.openWizard(); },
              [&] {
                WizardSheetView* sheet = tray.openWizard();
                QVERIFY(sheet->ShowPage(wizard::PageIndex::kReadyToUse));
                QWidget* option = sheet->currentPageView()->findChild<QWidget*>(QStringLiteral("check1028"));
                QVERIFY(option != nullptr);
                // isVisibleTo(sheet) judges the option relative to the sheet alone.
                shown = option->isVisibleTo(sheet);
                fixture_->prompts().answer = true;
                sheet->reject();
              });
    // The result arrives through shown, which stays empty if the lambda never ran.
    tray.context().sendToTray(wizard::WM_START_WIZARD, wParam, 0);
    QCOMPARE(shown, std::optional<bool>(optionShown));
  }

  void aRequestFromAnotherProgramArrivesOverTheBus() {
    auto tray = MakeTray();
    QVERIFY(tray->Create().ok());
    const auto window = platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle);
    QVERIFY(window.has_value());
    bool opened = false;
    TrayWindow* t = tray.get();
    QTimer poll;
    // Polls every 10 ms, since the posted message arrives over the bus and not through a blocking
    // call; the first tick that finds the wizard rejects it.
    connect(&poll, &QTimer::timeout, [&] {
      if (t->openWizard() == nullptr) return;
      opened = true;
      fixture_->prompts().answer = true;
      t->openWizard()->reject();
    });
    poll.start(10);
    // PostMessage returns at once; the wait that follows allows up to 20 seconds for the wizard to
    // appear.
    QVERIFY(platform::PostMessage(*window, windows::WM_START_WIZARD, 1).ok());
    QTRY_VERIFY_WITH_TIMEOUT(opened, 20000);
    QTRY_VERIFY(tray->openWizard() == nullptr);
  }

  void theIconBringsAnOpenDeviceListForward() {
    auto tray = MakeTray();
    QVERIFY(tray->Create().ok());
    TrayWindow* t = tray.get();
    QDialog* seen = nullptr;
    WhileOpen([t] { return t->openDeviceList(); },
              [&] {
                seen = t->openDeviceList();
                emit t->icon()->activated(QSystemTrayIcon::Context);
                QVERIFY(!t->menu()->isVisible());
                // A second Device Manager command while the list is open must not open another
                // list.
                t->model().OnCommand(wizard::kCommandDeviceManager);  // no second list
                QCOMPARE(t->openDeviceList(), seen);
                seen->reject();
              });
    // Blocks until the lambda rejects the list, after which no list is open.
    tray->model().OnCommand(wizard::kCommandDeviceManager);
    QVERIFY(seen != nullptr);
    QVERIFY(tray->openDeviceList() == nullptr);
  }
};

}  // namespace quorvane::ui

QTEST_MAIN(quorvane::ui::TrayWindowTest)
#include "TrayWindowTest.moc"
