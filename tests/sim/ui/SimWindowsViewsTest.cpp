// The remote and TV windows offscreen, over a daemon in the test: the
// remote's buttons and keyboard press the simulated remote's keys, the TV
// shows what the capture device sees and follows the daemon away and back.

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/clock/SimulatedClock.h"
#include "sim/ui/RemoteKeypad.h"
#include "sim/ui/RemoteWindow.h"
#include "sim/ui/TvWindow.h"
#include "tests/sim/ui/SimulatorThread.h"
#include "tests/support/TempDir.h"

// Registers these Qt types with the meta-type system, so QTest data columns can hold them and
// QFETCH can read them.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace quorvane::sim::ui {
namespace {

using namespace std::chrono_literals;
using quorvane::testing::SimulatorThread;

// string_view need not end in a null byte, so the length is passed explicitly.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Turns "power=on channel=123" into name/value pairs. A word without '=' gets an empty value,
// because value(1) returns an empty string when the part is missing.
std::vector<std::pair<std::string, std::string>> Settings(const QString& text) {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const auto parts = word.split(QLatin1Char('='));
    settings.emplace_back(parts.value(0).toStdString(), parts.value(1).toStdString());
  }
  return settings;
}

// Each slot builds its own temporary directory, simulated clock, in-process daemon and link. They
// are destroyed at the end of the slot, so no state carries over between tests.
class SimWindowsViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // Times expected on the TV, such as "01:00:00", are formatted in local time, so the zone is
  // fixed for the whole run.
  void initTestCase() {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }

  // Each button carries its key's accessible name and presses that key,
  // once, at the box and the sensor.
  void everyButtonPressesItsKeyOnce() {
    testing::TempDir dir;
    platform::SimulatedClock clock;
    SimulatorThread daemon(dir.File("sim.sock"), clock);
    SimulatorLink link(daemon.socket());
    RemoteWindow window(link);
    QSet<QString> names;
    for (const RemoteButton& key : RemoteLayout()) {
      QAbstractButton* button = window.keyButton(key.key);
      QVERIFY2(button != nullptr, KeyName(key.key).data());
      QCOMPARE(button->accessibleName(), Q(key.accessible));
      QVERIFY(!names.contains(button->accessibleName()));
      names.insert(button->accessibleName());

      // The counts are read right after the click, so the press must reach the daemon before
      // mouseClick returns.
      const std::size_t before = daemon.hardware().Status().received.size();
      QTest::mouseClick(button, Qt::LeftButton);
      const HardwareStatus after = daemon.hardware().Status();
      QCOMPARE(after.received.size(), before + 1);
      QCOMPARE(Q(after.received.back().key), Q(KeyName(key.key)));
      // The display shows the button label, so PLUS100 appears as "+100".
      QCOMPARE(window.display()->text(), QStringLiteral("Sent ") + Q(key.label));
      QVERIFY(window.lampLit());
      // The simulated clock moves 400 ms between presses.
      clock.Advance(400ms);
    }
    // QTRY keeps the event loop running for up to 5 s while waiting for the lamp to go out.
    QTRY_VERIFY_WITH_TIMEOUT(!window.lampLit(), 5000);
  }

  void keyboardPressesTheKeys_data() {
    QTest::addColumn<Qt::Key>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("pressed");
    // A default-constructed flags value means no modifiers. Keypad rows check that the keypad
    // variants press the same remote keys.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);
    QTest::newRow("1") << Qt::Key_1 << none << QStringLiteral("1");
    QTest::newRow("keypad 2") << Qt::Key_2 << keypad << QStringLiteral("2");
    QTest::newRow("0") << Qt::Key_0 << none << QStringLiteral("0");
    QTest::newRow("keypad 9") << Qt::Key_9 << keypad << QStringLiteral("9");
    QTest::newRow("Return") << Qt::Key_Return << none << QStringLiteral("OK");
    QTest::newRow("keypad Enter") << Qt::Key_Enter << keypad << QStringLiteral("OK");
    QTest::newRow(".") << Qt::Key_Period << none << QStringLiteral("DOT");
    QTest::newRow("+") << Qt::Key_Plus << none << QStringLiteral("PLUS100");
    QTest::newRow("P") << Qt::Key_P << none << QStringLiteral("POWER");
    QTest::newRow("M") << Qt::Key_M << none << QStringLiteral("MENU");
    QTest::newRow("G") << Qt::Key_G << none << QStringLiteral("GUIDE");
    QTest::newRow("Esc") << Qt::Key_Escape << none << QStringLiteral("EXIT");
    QTest::newRow("I") << Qt::Key_I << none << QStringLiteral("INFO");
    QTest::newRow("U") << Qt::Key_U << none << QStringLiteral("MUTE");
  }

  void keyboardPressesTheKeys() {
    QFETCH(Qt::Key, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, pressed);
    testing::TempDir dir;
    platform::SimulatedClock clock;
    SimulatorThread daemon(dir.File("sim.sock"), clock);
    SimulatorLink link(daemon.socket());
    RemoteWindow window(link);
    window.show();
    window.activateWindow();
    // Key events only reach the window's shortcuts once it is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus on a key button must not make a key press twice.
    window.keyButton(RemoteKey::k5)->setFocus();

    // The click goes to the window while k5 has focus. Exactly one key must be logged, and it must
    // be the mapped one, not 5.
    QTest::keyClick(&window, qtKey, modifiers);
    const HardwareStatus status = daemon.hardware().Status();
    QCOMPARE(status.received.size(), std::size_t{1});
    QCOMPARE(Q(status.received.front().key), pressed);
  }

  // Typed digits tune the box as its remote's keys would.
  void typingAChannelTunesTheBox() {
    testing::TempDir dir;
    platform::SimulatedClock clock;
    SimulatorThread daemon(dir.File("sim.sock"), clock);
    // ok=1 is set, and the box starts powered on.
    QVERIFY(daemon.hardware().Configure({{"power", "on"}, {"ok", "1"}}).ok());
    SimulatorLink link(daemon.socket());
    RemoteWindow window(link);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Three digits 300 ms apart are expected to tune 123 with no OK key.
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
      QTest::keyClick(&window, key);
      clock.Advance(300ms);
    }
    QCOMPARE(Q(daemon.hardware().Status().channel), QStringLiteral("123"));
    // Two digits then Return, which maps to OK, are expected to tune 42.
    for (Qt::Key key : {Qt::Key_4, Qt::Key_2, Qt::Key_Return}) {
      QTest::keyClick(&window, key);
      clock.Advance(300ms);
    }
    QCOMPARE(Q(daemon.hardware().Status().channel), QStringLiteral("42"));
  }

  // While the wizard learns, a key aimed at the sensor alone is taken
  // there and the box sees nothing.
  void aimingAtTheSensorAloneTeachesWithoutTheBox() {
    testing::TempDir dir;
    platform::SimulatedClock clock;
    SimulatorThread daemon(dir.File("sim.sock"), clock);
    SimulatorLink link(daemon.socket());
    RemoteWindow window(link);
    // The aim box lists one entry per AimChoice, with the first (kBoth) selected by default.
    QCOMPARE(window.aimBox()->count(), int(AimChoices().size()));
    QCOMPARE(window.aimBox()->currentIndex(), 0);
    // Entries are found by their item data, which holds the Aim as an int.
    window.aimBox()->setCurrentIndex(window.aimBox()->findData(static_cast<int>(Aim::kSensor)));
    QVERIFY(daemon.hardware().StartLearning().ok());
    QTest::mouseClick(window.keyButton(RemoteKey::k7), Qt::LeftButton);
    const HardwareStatus status = daemon.hardware().Status();
    // The sensor holds key 7, and the box's log stays empty.
    QCOMPARE(status.sensor, SensorState::kHolding);
    QCOMPARE(Q(status.held_key), QStringLiteral("7"));
    QVERIFY(status.received.empty());
    QCOMPARE(window.display()->text(), QStringLiteral("Sent 7 - the sensor took its code"));

    window.aimBox()->setCurrentIndex(window.aimBox()->findData(static_cast<int>(Aim::kBox)));
    // The sensor is re-armed, then a press aimed at the box alone leaves it waiting and adds one
    // entry to the box's log.
    QVERIFY(daemon.hardware().StartLearning().ok());
    QTest::mouseClick(window.keyButton(RemoteKey::k8), Qt::LeftButton);
    QCOMPARE(daemon.hardware().Status().sensor, SensorState::kWaiting);
    QCOMPARE(daemon.hardware().Status().received.size(), std::size_t{1});
  }

  void withoutASimulatorTheRemoteSaysSoAndSendsNothing() {
    testing::TempDir dir;
    // A path that looks like markup is shown as it is.
    const std::string socket = dir.File("<b>none</b>.sock");
    // No daemon is started, so the press fails.
    SimulatorLink link(socket);
    RemoteWindow window(link);
    QTest::mouseClick(window.keyButton(RemoteKey::k5), Qt::LeftButton);
    QVERIFY2(window.display()->text().startsWith(QStringLiteral("Not sent: no simulator is running on ") +
                                                  QString::fromStdString(socket)),
             qPrintable(window.display()->text()));
    // Plain text makes the label show the tags in the path as characters instead of rendering
    // them.
    QCOMPARE(window.display()->textFormat(), Qt::PlainText);
    // The lamp stays dark when nothing was sent.
    QVERIFY(!window.lampLit());
  }

  void tvShowsWhatTheCaptureDeviceSees_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("selectedInput");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // TvMode values are stored and compared as int in the data table.
    const int picture = static_cast<int>(TvMode::kPicture);
    const int noSignal = static_cast<int>(TvMode::kNoSignal);
    QTest::newRow("picture") << QStringLiteral("power=on channel=123") << 1 << false << picture
                             << QStringLiteral("TV - channel 123 - q311-sim") << QStringLiteral("Channel 123, 01:00:00.");
    // This row has no power=on, and the box shows no signal because it is off.
    QTest::newRow("box off") << QStringLiteral("channel=123") << 1 << false << noSignal
                             << QStringLiteral("TV - no signal - q311-sim") << QStringLiteral("No signal: The box is off.");
    QTest::newRow("other input") << QStringLiteral("power=on input=2") << 1 << false << noSignal
                                 << QStringLiteral("TV - no signal - q311-sim")
                                 << QStringLiteral("No signal: Input 1 is selected; the box is wired to input 2.");
    QTest::newRow("its input") << QStringLiteral("power=on input=4 channel=9") << 4 << false << picture
                               << QStringLiteral("TV - channel 9 - q311-sim") << QStringLiteral("Channel 9, 01:00:00.");
    // An occupied device still shows the picture; only the description adds the note.
    QTest::newRow("occupied") << QStringLiteral("power=on channel=7") << 1 << true << picture
                              << QStringLiteral("TV - channel 7 - q311-sim")
                              << QStringLiteral("Channel 7, 01:00:00. The device is occupied by another capture program.");
  }

  void tvShowsWhatTheCaptureDeviceSees() {
    QFETCH(QString, settings);
    QFETCH(int, selectedInput);
    QFETCH(bool, occupied);
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, description);
    testing::TempDir dir;
    platform::SimulatedClock clock;
    SimulatorThread daemon(dir.File("sim.sock"), clock);
    // Settings, input choice and occupancy are applied straight to the hardware before the window
    // exists.
    QVERIFY(daemon.hardware().Configure(Settings(settings)).ok());
    QVERIFY(daemon.hardware().SelectInput(selectedInput).ok());
    daemon.hardware().SetOccupied(occupied);
    SimulatorLink link(daemon.socket());
    // The window reads the state when it is built: mode and title are checked with no pollNow
    // call.
    TvWindow window(link, clock);
    QCOMPARE(static_cast<int>(window.picture().mode), mode);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.accessibleDescription(), description);
    // Every state paints, from the smallest window to a large one.
    for (QSize size : {window.minimumSize(), window.sizeHint(), QSize(1400, 1000)}) {
      window.resize(size);
      const QImage image = window.grab().toImage();
      // The grabbed image must match each requested size.
      QCOMPARE(image.size(), size);
    }
  }

  void tvClockRunsAndFollowsTheBox() {
    testing::TempDir dir;
    platform::SimulatedClock clock;
    SimulatorThread daemon(dir.File("sim.sock"), clock);
    QVERIFY(daemon.hardware().Configure({{"power", "on"}, {"channel", "12"}}).ok());
    SimulatorLink link(daemon.socket());
    TvWindow window(link, clock);
    // pollNow refreshes the picture on demand, without waiting for the timer.
    QCOMPARE(Q(window.picture().clock), QStringLiteral("01:00:00"));
    clock.Advance(1s);
    daemon.hardware().Press(RemoteKey::k5, Aim::kBoth);
    window.pollNow();
    QCOMPARE(Q(window.picture().clock), QStringLiteral("01:00:01"));
    // After one digit the TV shows the partial entry "5_".
    QCOMPARE(Q(window.picture().typing), QStringLiteral("5_"));
    // Three more seconds is longer than the commit-ms=2000 shown in the settings line, so the
    // entry becomes channel 5 and the typing line clears.
    clock.Advance(3s);
    window.pollNow();
    QCOMPARE(Q(window.picture().channel), QStringLiteral("5"));
    QCOMPARE(Q(window.picture().typing), QString());
  }

  // On its own timer: no simulator yet, then one, then gone, then a new one.
  void tvPollsTheSimulatorAwayAndBack() {
    testing::TempDir dir;
    platform::SimulatedClock clock;
    const std::string socket = dir.File("sim.sock");
    // The timer polls every 500 ms and is running from construction, before any daemon exists.
    SimulatorLink link(socket, 400ms);
    TvWindow window(link, clock);
    QCOMPARE(window.pollTimer()->interval(), 500);
    QVERIFY(window.pollTimer()->isActive());
    QCOMPARE(window.picture().mode, TvMode::kNoSimulator);
    QCOMPARE(window.windowTitle(), QStringLiteral("TV - no simulator - q311-sim"));
    {
      SimulatorThread daemon(socket, clock);
      QVERIFY(daemon.hardware().Configure({{"power", "on"}, {"channel", "42"}}).ok());
      // QTRY spins the event loop, so the window's own timer picks up the new daemon within 10 s.
      QTRY_COMPARE_WITH_TIMEOUT(window.picture().mode, TvMode::kPicture, 10000);
      QCOMPARE(Q(window.picture().channel), QStringLiteral("42"));
    }
    // The daemon was destroyed at the end of the block above, so the window falls back to no
    // simulator.
    QTRY_COMPARE_WITH_TIMEOUT(window.picture().mode, TvMode::kNoSimulator, 10000);
    SimulatorThread again(socket, clock);
    QVERIFY(again.hardware().Configure({{"power", "on"}, {"channel", "43"}}).ok());
    // A new daemon on the same path is found again, and it shows its own channel 43.
    QTRY_COMPARE_WITH_TIMEOUT(Q(window.picture().channel), QStringLiteral("43"), 10000);
    QCOMPARE(window.picture().mode, TvMode::kPicture);
  }
};

}  // namespace
}  // namespace quorvane::sim::ui

// QTEST_MAIN creates the application and runs each private slot. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(quorvane::sim::ui::SimWindowsViewsTest)
#include "SimWindowsViewsTest.moc"
