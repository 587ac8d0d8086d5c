// Keywise end to end on a display (Xvfb) against the simulator process:
// "tesk" reaches the tray window, which shows the wizard; the wizard is
// walked through every page (tests/e2e/KeywiseWalk.h), the learning page
// taking its codes from the simulated remote (q311-sim press), the test
// pages switching and tuning the simulated box with the learned codes, and
// Finish registering the box as the current device.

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
#include "tests/e2e/KeywiseWalk.h"
#include "tests/wizard/ui-sheet/KeywiseViewFixture.h"
#include "wizard/learning/LearningPage.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/IntervalKeypad.h"
#include "wizard/ui/TrayWindow.h"
#include "wizard/ui/WizardSheetView.h"

namespace quorvane::ui {

using wizard::PageIndex;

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

    const testing::KeywiseWalk walk = testing::WalkKeywiseWizard(
        tray, [this](const QStringList& words) { SimCommand(words); }, std::chrono::minutes(4));
    QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure + " after pages " + walk.Pages()));
    QVERIFY2(walk.finished, qPrintable("pages " + walk.Pages()));
    const std::vector<PageIndex>& visited = walk.visited;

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
