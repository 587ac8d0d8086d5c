// Keywise end to end on a display (Xvfb) against the simulator process:
// "tesk" reaches the tray window, which shows the wizard; the wizard is
// walked through every page, the learning page taking its codes from the
// simulated remote (q311-sim press), the test pages switching and tuning
// the simulated box with the learned codes, and Finish registering the box
// as the current device.

#include <QAbstractButton>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "common/lang/LanguageKeys.h"
#include "common/settings/DeviceRegistry.h"
#include "common/ui/QtLoopBridge.h"
#include "tests/wizard/ui-sheet/KeywiseViewFixture.h"
#include "wizard/learning/LearningPage.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/IntervalKeypad.h"
#include "wizard/ui/TrayWindow.h"
#include "wizard/ui/WizardSheetView.h"

namespace quorvane::ui {

using wizard::PageIndex;

// The remote's key of a key position, as q311-sim names it.
const char* SimKey(int position) {
  static const char* const kKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "OK", "POWER", "PLUS100", "DOT"};
  return position >= 0 && position < 14 ? kKeys[position] : "?";
}

class KeywiseWizardE2ETest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<testing::KeywiseViewFixture> fixture_;
  std::unique_ptr<QtLoopBridge> bridge_;
  QProcess simulator_;
  QString socket_;

  QString Sim() const {
    const char* sim = std::getenv("QUORVANE_SIM");
    return QString::fromLocal8Bit(sim != nullptr ? sim : "q311-sim");
  }
  // Runs one q311-sim command against the test's simulator; its output.
  QString SimCommand(const QStringList& words) {
    QProcess run;
    run.start(Sim(), QStringList{"--socket", socket_} + words);
    if (!run.waitForFinished(20000)) return QStringLiteral("(q311-sim did not end)");
    return QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
  }

  template <typename T>
  static T* Find(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
  }
  static QAbstractButton* KeypadKey(QWidget* page, int position) {
    for (KeypadButton* button : page->findChildren<KeypadButton*>()) {
      if (button->position() == position) return button;
    }
    return nullptr;
  }

 private slots:
  void initTestCase() {
    fixture_ = std::make_unique<testing::KeywiseViewFixture>();
    QVERIFY(fixture_->busOk());
    const SettingsStore& store = fixture_->store();
    const std::string source = std::getenv("QUORVANE_SOURCE_DIR") != nullptr ? std::getenv("QUORVANE_SOURCE_DIR") : ".";
    // The installation: catalogue and language files of the source tree.
    QVERIFY(store.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "DBPath", source + "/data/db"));
    QVERIFY(store.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, source + "/data/lang"));

    socket_ = QString::fromStdString(fixture_->folder().File("q311-sim.sock"));
    ::setenv("QUORVANE_SIM_SOCKET", socket_.toLocal8Bit().constData(), 1);
    simulator_.setProcessChannelMode(QProcess::MergedChannels);
    simulator_.start(Sim(), {"--socket", socket_, "serve", "--seed", "7"});
    QVERIFY(simulator_.waitForStarted(20000));
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(socket_.toStdString()), 20000);
    // A box that takes three digits, 1 + 2 + 3, no OK, no decimal channels.
    const QString configured = SimCommand({"configure", "digits=3", "ok=0", "hundred=0", "decimal=0"});
    QVERIFY2(!configured.contains("q311-sim:"), qPrintable(configured));

    auto bridge = QtLoopBridge::Create(fixture_->context().loop);
    QVERIFY(bridge.ok());
    bridge_ = std::move(*bridge);
    fixture_->prompts().answer = true;
  }

  void cleanupTestCase() {
    bridge_.reset();
    if (simulator_.state() != QProcess::NotRunning) {
      simulator_.terminate();
      simulator_.waitForFinished(10000);
    }
    fixture_.reset();
  }

  void teskShowsTheWizardWhichTeachesAndRegistersTheBox() {
    TrayWindow::Options options;
    options.languageId = "0409";
    options.noticeWithoutTray = false;
    options.quit = [] {};
    TrayWindow tray(fixture_->context(), std::move(options));
    QVERIFY(tray.Create().ok());

    // The walk: each page is handled once it is current; the learning page
    // on every tick until all its keys are in.
    std::set<PageIndex> handled;
    std::map<std::pair<int, int>, bool> pressed;  // (row, capture) pressed on the remote
    std::vector<PageIndex> visited;
    QString failure;
    bool finished = false;
    QTimer driver;
    driver.setInterval(50);
    connect(&driver, &QTimer::timeout, [&] {
      WizardSheetView* sheet = tray.openWizard();
      if (sheet == nullptr || !sheet->isVisible() || !failure.isEmpty()) return;
      const PageIndex page = *sheet->sheet().current();
      QWidget* view = sheet->currentPageView();
      if (visited.empty() || visited.back() != page) visited.push_back(page);
      auto next = [&] {
        if (sheet->nextButton()->isEnabled()) sheet->nextButton()->click();
      };
      if (page == PageIndex::kLearning) {
        auto& learning = dynamic_cast<wizard::LearningPage&>(sheet->pageView(page)->model());
        if (learning.complete()) return next();
        const int row = learning.acceptedCount();
        const auto& cells = learning.rows()[static_cast<std::size_t>(row)];
        const bool second = learning.phase() == wizard::LearningPage::Capture::kSecond;
        const std::string& awaited = second ? cells.second : cells.first;
        // Press once the page waits for this capture (its dots show).
        if (awaited.empty() || awaited[0] != '.' || pressed[{row, second}]) return;
        pressed[{row, second}] = true;
        SimCommand({"press", "--at", "sensor", SimKey(cells.position)});
        return;
      }
      if (!handled.insert(page).second) return next();
      switch (page) {
        case PageIndex::kInputName:
          QTest::keyClicks(Find<QLineEdit>(view, "edit1029"), QStringLiteral("Cable"));
          break;
        case PageIndex::kConfirmDisplay: Find<QRadioButton>(view, "radio1013")->click(); break;
        case PageIndex::kConfirmDigit: Find<QRadioButton>(view, "radio1017")->click(); break;
        case PageIndex::kConfirmDigit2: Find<QRadioButton>(view, "radio1016")->click(); break;
        case PageIndex::kConfirmInput: Find<QRadioButton>(view, "radio1020")->click(); break;
        case PageIndex::kTestPowerKey: {
          QAbstractButton* power = KeypadKey(view, 11);
          if (power == nullptr) {
            failure = "no Power key on the power test";
            return;
          }
          power->click();
          Find<QRadioButton>(view, "radio1110")->click();
          break;
        }
        case PageIndex::kTestConduction:
          // Keys at a person's pace: the box misses keys that come too close.
          for (int digit : {1, 2, 3}) {
            QAbstractButton* key = KeypadKey(view, digit);
            if (key == nullptr) {
              failure = "no digit keys on the channel test";
              return;
            }
            QTest::qWait(400);
            key->click();
          }
          Find<QRadioButton>(view, "radio1025")->click();
          break;
        case PageIndex::kReadyToUse:
          finished = true;
          sheet->finishButton()->click();
          return;
        default:
          break;
      }
    });
    driver.start();

    // The request returns when the wizard has closed; a walk that gets
    // stuck is ended by the deadline.
    bool returned = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, [&] {
      failure = "the walk did not end in time";
      if (tray.openWizard() != nullptr) tray.openWizard()->done(QDialog::Rejected);
    });
    deadline.start(240000);
    QTimer::singleShot(0, [&] {
      tray.context().sendToTray(wizard::WM_START_WIZARD, 0, 0);
      returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 300000);
    driver.stop();
    auto pages = [&visited] {
      QStringList names;
      for (PageIndex p : visited) names << QString::number(static_cast<int>(p));
      return names.join(' ');
    };
    QVERIFY2(failure.isEmpty(), qPrintable(failure + " after pages " + pages()));
    QVERIFY2(finished, qPrintable("pages " + pages()));

    // Every page, in order, with the channel-123 page for a three-digit box.
    std::vector<PageIndex> all;
    for (int i = 0; i < wizard::kPageCount; ++i) all.push_back(static_cast<PageIndex>(i));
    QCOMPARE(visited, all);
    QVERIFY2(fixture_->prompts().shown.empty(),
             qPrintable(QString::fromStdString(fixture_->prompts().shown.empty() ? "" : fixture_->prompts().shown[0])));

    // The tests switched the box on and tuned it with the learned codes.
    const QString status = SimCommand({"status"});
    QVERIFY2(status.contains("on, channel 123"), qPrintable(status));

    // Finish registered the box as the current device.
    const SettingsStore& store = fixture_->store();
    QCOMPARE(store.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"), std::optional<std::uint32_t>(1));
    QCOMPARE(store.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device"), std::optional<std::string>("Cable"));
    const std::string entry = std::string(kDeviceKeyPath) + "\\Cable";
    QCOMPARE(store.ReadDword(Hive::CurrentUser, entry, "Digital"), std::optional<std::uint32_t>(1));
    const auto modelFile = store.ReadString(Hive::CurrentUser, entry, "ModelFile");
    QVERIFY(modelFile.has_value());
    QVERIFY2(std::filesystem::is_regular_file(*modelFile), modelFile->c_str());
  }
};

}  // namespace quorvane::ui

QTEST_MAIN(quorvane::ui::KeywiseWizardE2ETest)
#include "KeywiseWizardE2ETest.moc"
