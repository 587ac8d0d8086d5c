// The interval page view offscreen: the choice list and the custom value's
// controls, the arrows and the edit box leaving the focus, the keypad's
// enabled keys and its presses reaching the simulated box one interval
// later on the simulated clock.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <chrono>
#include <filesystem>

#include "PageTestContext.h"
#include "common/keydb/KeyFile.h"
#include "platform/capture/CaptureApi.h"
#include "platform/capture/ComPtr.h"
#include "wizard/ui/IntervalPageView.h"
#include "wizard/ui/IntervalPages.h"

namespace quorvane::ui {

using namespace std::chrono_literals;

// Fixture: a 640x480 host window holds the interval page at y 40 and a "Next" button that can take
// the focus away; the constructor waits for the host to become active so focus changes take
// effect.
struct IntervalPage {
  IntervalPage() {
    host.resize(640, 480);
    auto made = MakeCIrSignalSpeedView(t.context(), &host);
    // The made view is handed to a unique_ptr typed as IntervalPageView, while the host stays its
    // parent widget.
    view.reset(qobject_cast<IntervalPageView*>(made.release()));
    view->setGeometry(0, 40, 640, 360);
    // Something else to take the focus, as the wizard's buttons do.
    other = new QPushButton("Next", &host);
    other->setGeometry(500, 440, 80, 30);
    host.show();
    host.activateWindow();
    (void)QTest::qWaitForWindowActive(&host);
  }
  ~IntervalPage() {
    // The model leaves the page while the view and the test context still exist.
    view->model().OnKillActive(t.data());
    view.reset();
  }
  void Enter() {
    (void)view->model().OnSetActive(t.data());
    view->Refresh();
  }
  // Picks list item `index` as the list's popup does: the list takes the
  // focus, selects the item and reports it chosen.
  void Choose(int index) {
    QComboBox* list = view->choiceList();
    // The list gets the focus first, which can make the focus leave the custom edit box as a real
    // pick does.
    list->setFocus(Qt::MouseFocusReason);
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so the
    // signal is emitted by hand.
    emit list->activated(index);
  }
  // Learns the keys 0..9, OK and Power from the simulated remote into the key file.
  void LearnKeys() {
    // The finder sees only the in-process simulated device, so the learning object works on the
    // same hardware the page uses.
    platform::CaptureDeviceFinder finder({sim::MakeInProcessDeviceSource(t.hardwarePtr())});
    QCOMPARE(finder.Select(1), platform::S_OK);
    platform::ComPtr<platform::IRemoteLearning> learning;
    QCOMPARE(platform::CreateRemoteLearning(finder.Filter(), learning.Put()), platform::S_OK);
    QCOMPARE(learning->IRInit(finder.Filter()), platform::S_OK);
    keydb::CRemoteKeyList list;
    // Learns keys 0 to 11; each pass starts learning, presses the key at the sensor, and stores
    // the captured code under id `k`, reading at most 512 bytes.
    for (int k = 0; k < 12; ++k) {
      QCOMPARE(learning->StartLearning(), platform::S_OK);
      t.hardware().Press(static_cast<sim::RemoteKey>(k), sim::Aim::kSensor);
      keydb::CKeyList record;
      record.id = k;
      QCOMPARE(learning->GetLearnedCode(record.code.data(), 512), platform::S_OK);
      list.Append(record);
    }
    const std::string path = t.dir().File("db/box.txt");
    std::filesystem::create_directories(t.dir().File("db"));
    QCOMPARE(keydb::WriteKeyFile(path, list).outcome, keydb::KeyFileWriteOutcome::Written);
    // The page sends keypad presses with the codes from this file.
    t.data().modelFile = path;
  }

  testing::PageTestContext t;
  QWidget host;
  std::unique_ptr<IntervalPageView> view;
  QPushButton* other = nullptr;
};

class IntervalPageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void freshPageShowsTheSuggestedChoice() {
    IntervalPage p;
    p.Enter();
    QComboBox* list = p.view->choiceList();
    // Four choices, with the suggested one preselected and the custom controls hidden.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(0), QString("Short(Suggested)"));
    QCOMPARE(list->itemText(3), QString("Custom"));
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(!p.view->customEdit()->isVisible());
    QVERIFY(!p.view->upArrow()->isVisible());
    QVERIFY(!p.view->msLabel()->isVisible());
    QCOMPARE(p.view->model().OnWizardNext(p.t.data()).step, wizard::StepDirection::kNext);
    // Leaving with the suggested choice stores 500 ms.
    QCOMPARE(p.t.data().intervalSpeed, 500);
    // Every control can be found by name.
    for (QWidget* w : p.view->findChildren<QWidget*>()) {
      if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) {
        // The combo box's own line edit is skipped; every other button, list and edit box needs a
        // name.
        if (qobject_cast<QLineEdit*>(w) && w->parent() == list) continue;  // the list's own editor
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
      }
    }
  }

  void customWithTheArrows() {
    IntervalPage p;
    p.Enter();
    QSignalSpy repaint(p.view.get(), &WizardPageView::sheetChanged);
    p.Choose(3);
    // Choosing Custom shows the edit box with 500 but does not emit sheetChanged.
    QVERIFY(p.view->customEdit()->isVisible());
    QVERIFY(p.view->msLabel()->isVisible());
    QCOMPARE(p.view->customEdit()->text(), QString("500"));
    QCOMPARE(repaint.size(), 0);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(p.view->upArrow(), Qt::LeftButton);
    // Three arrow clicks turn 500 into 650, so each click adds 50.
    QCOMPARE(p.view->customEdit()->text(), QString("650"));
    QVERIFY(p.view->model().OnWizardNext(p.t.data()).allowed);
    QCOMPARE(p.t.data().intervalSpeed, 650);

    // The arrows did not change the custom value.
    p.Choose(1);
    // Choosing item 1 emits sheetChanged once and hides the custom controls.
    QCOMPARE(repaint.size(), 1);
    QVERIFY(!p.view->customEdit()->isVisible());
    p.Choose(3);
    QCOMPARE(p.view->customEdit()->text(), QString("500"));

    // Bounds.
    for (int i = 0; i < 10; ++i) QTest::mouseClick(p.view->downArrow(), Qt::LeftButton);
    // Ten clicks down from 500 would reach 0, but the value stops at 100.
    QCOMPARE(p.view->customEdit()->text(), QString("100"));
    for (int i = 0; i < 50; ++i) QTest::mouseClick(p.view->upArrow(), Qt::LeftButton);
    // Fifty clicks up from 100 would pass 2000, but the value stops at 2000, and the model's
    // interval follows.
    QCOMPARE(p.view->customEdit()->text(), QString("2000"));
    QCOMPARE(p.view->interval().interval(), 2000);
  }

  void leavingTheEditBoxKeepsAValidValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("message");
    // Values from 100 to 2000 are kept; out-of-range, non-numeric or empty text leaves the
    // interval at 500 and shows a message.
    QTest::newRow("valid") << "750" << 750 << false;
    QTest::newRow("lowest") << "100" << 100 << false;
    QTest::newRow("below") << "99" << 500 << true;
    QTest::newRow("above") << "2001" << 500 << true;
    QTest::newRow("letters") << "fast" << 500 << true;
    QTest::newRow("empty") << "" << 500 << true;
  }
  void leavingTheEditBoxKeepsAValidValue() {
    QFETCH(QString, typed);
    QFETCH(int, interval);
    QFETCH(bool, message);
    IntervalPage p;
    p.Enter();
    p.Choose(3);
    QLineEdit* edit = p.view->customEdit();
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    edit->selectAll();
    // Selecting everything and pressing Backspace empties the box before typing.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // Moving the focus to the other button is what makes the page check the typed value.
    p.other->setFocus(Qt::MouseFocusReason);
    QCOMPARE(p.view->interval().interval(), interval);
    QCOMPARE(p.view->interval().customInterval(), interval);
    QCOMPARE(p.t.prompts().shown.size(), message ? 1u : 0u);
    if (message) {
      QCOMPARE(p.t.prompts().shown.front(), std::string("Enter an integer between 100 and 2000."));
      // After the message the focus returns to the edit box, and the rejected text stays there.
      QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 10000);  // back to the edit box
      QCOMPARE(edit->text(), typed);
    } else {
      QCOMPARE(edit->text(), QString::number(interval));
      // Normal and Custom again give the typed value back.
      p.Choose(1);
      p.Choose(3);
      QCOMPARE(edit->text(), QString::number(interval));
    }
  }

  void keypadFollowsTheBoxAnswers_data() {
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<int>("hundredKey");
    QTest::addColumn<int>("inputType");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<bool>("hundred");
    QTest::addColumn<bool>("ok");
    // Each answer enables one extra key: displayMode the dot (13), hundredKey +100 (12), inputType
    // OK (10).
    QTest::newRow("plain box") << 0 << 0 << 0 << false << false << false;
    QTest::newRow("decimal") << 1 << 0 << 0 << true << false << false;
    QTest::newRow("+100") << 0 << 1 << 0 << false << true << false;
    QTest::newRow("OK") << 0 << 0 << 1 << false << false << true;
  }
  void keypadFollowsTheBoxAnswers() {
    QFETCH(int, displayMode);
    QFETCH(int, hundredKey);
    QFETCH(int, inputType);
    QFETCH(bool, dot);
    QFETCH(bool, hundred);
    QFETCH(bool, ok);
    IntervalPage p;
    p.t.data().displayMode = displayMode;
    p.t.data().hundredKey = hundredKey;
    p.t.data().inputType = inputType;
    p.Enter();
    IntervalKeypad* keypad = p.view->keypad();
    QCOMPARE(keypad->button(13)->isEnabled(), dot);
    QCOMPARE(keypad->button(12)->isEnabled(), hundred);
    QCOMPARE(keypad->button(10)->isEnabled(), ok);
    // Keys 0, 1, 2, 9 and Power (11) stay enabled whatever the answers.
    for (int k : {0, 1, 2, 9, 11}) QVERIFY(keypad->button(k)->isEnabled());
    QCOMPARE(keypad->button(11)->accessibleName(), QString("Keypad Power"));
    QCOMPARE(keypad->button(12)->accessibleName(), QString("Keypad +100"));
    QCOMPARE(keypad->button(0)->controlId(), 1038);
    QCOMPARE(keypad->button(1)->controlId(), 1105);
    QCOMPARE(keypad->button(10)->controlId(), 1040);
  }

  void keypadPressesReachTheBoxAfterTheInterval() {
    IntervalPage p;
    p.LearnKeys();
    // Keys are learned before entering; the box is switched on and set to two-digit channels.
    QVERIFY(p.t.hardware().Configure({{"power", "on"}, {"digits", "2"}}).ok());
    p.Enter();
    QVERIFY(p.t.prompts().asked.empty());
    p.Choose(2);  // Long: 1500 ms
    const auto before = p.t.hardware().Status().received.size();
    // Keys 4 and 2 are clicked at once, but the page sends them one interval apart.
    QTest::mouseClick(p.view->keypad()->button(4), Qt::LeftButton);
    QTest::mouseClick(p.view->keypad()->button(2), Qt::LeftButton);
    p.t.clock().Advance(1499ms);
    // At 1499 ms the box has received nothing new; at 1500 ms it has received the first key.
    QCOMPARE(p.t.hardware().Status().received.size(), before);
    p.t.clock().Advance(1ms);
    QCOMPARE(p.t.hardware().Status().received.size(), before + 1);
    p.t.clock().Advance(1500ms);
    // One more interval delivers the 2, and the box shows channel 42.
    QCOMPARE(p.t.hardware().Status().channel, std::string("42"));
  }

  void withoutADeviceTheUserIsTold() {
    IntervalPage p;
    // Without a connected device, entering the page asks with the failure text, and keypad presses
    // queue no keys.
    p.t.deviceConnected = false;
    p.Enter();
    QCOMPARE(p.t.prompts().asked,
             std::vector<std::string>{"Initialize device failed. Please check your device in advance."});
    QTest::mouseClick(p.view->keypad()->button(1), Qt::LeftButton);
    QCOMPARE(p.view->interval().pendingKeys(), 0u);
  }
};

}  // namespace quorvane::ui

// Builds the QApplication and runs every private slot as a test.
QTEST_MAIN(quorvane::ui::IntervalPageViewTest)
#include "IntervalPageViewTest.moc"
