// The views of the learning, test and finish pages and of the device list,
// offscreen: they show what their models decide and hand on what the user
// does. The models run on the in-process simulator and a simulated clock.

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "common/keydb/KeyFile.h"
#include "common/keydb/LearnedKeys.h"
#include "common/settings/DeviceRegistry.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/DeviceListDialog.h"
#include "wizard/ui/FinishPageView.h"
#include "wizard/ui/IntervalKeypad.h"
#include "wizard/ui/LearningPageView.h"
#include "wizard/ui/LearningPages.h"
#include "wizard/ui/TestPageView.h"

// Registers Kind with the meta-type system so a QTest data column can carry it and QFETCH can read
// it back.
Q_DECLARE_METATYPE(quorvane::wizard::KeyTestPage::Kind)

namespace quorvane::ui {
namespace {

using sim::RemoteKey;
using wizard::testing::LearningWorld;

// Reports Ok for any program start and launches nothing.
struct NoStarter final : platform::ProgramStarter {
  platform::Status Start(const std::string&, const std::vector<std::string>&) override {
    return platform::Status::Ok();
  }
};

// Artwork lives under share/quorvane in the build tree; without QUORVANE_BINARY_DIR the path is
// relative to the working directory.
std::string BuiltDataFolder() {
  const char* binary = std::getenv("QUORVANE_BINARY_DIR");
  return std::string(binary != nullptr ? binary : ".") + "/share/quorvane";
}

// The world of the models with a context around it.
struct ViewWorld {
  // The first tray callback records each message id in `posted`, the second in `sent`, and both
  // report success, so a test can check which path a view used.
  ViewWorld()
      : context{{world.store, world.texts, world.clock, world.loop(), BuiltDataFolder(), world.prompts,
                 world.Capture().finder,
                 [this](std::uint32_t message, std::uint64_t, std::int64_t) {
                   posted.push_back(message);
                   return true;
                 },
                 [this](std::uint32_t message, std::uint64_t, std::int64_t) {
                   sent.push_back(message);
                   return true;
                 },
                 starter},
                sheet} {}

  // The members above `context` are constructed first because they are declared first; the
  // context's initializer reads them, so `context` has to stay the last member.
  LearningWorld world;
  NoStarter starter;
  // The sheet data the context points at; tests set answers here before activating a page.
  wizard::WizardSheetData sheet;
  // Message ids passed through the first tray callback, in call order.
  std::vector<std::uint32_t> posted;
  // Message ids passed through the second tray callback; the device list's add button is expected
  // to land here.
  std::vector<std::uint32_t> sent;
  WizardContext context;
};

// Every control a user or a screen reader reaches has a name.
QStringList Unnamed(QWidget& root) {
  // Collects every button, item view and label under `root` whose accessible name is empty, as
  // "objectName/className", and logs them; tests compare the result with an empty list.
  QStringList unnamed;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                         qobject_cast<QAbstractItemView*>(widget) != nullptr ||
                         qobject_cast<QLabel*>(widget) != nullptr;
    if (control && widget->accessibleName().isEmpty())
      unnamed << widget->objectName() + "/" + widget->metaObject()->className();
  }
  if (!unnamed.isEmpty()) qWarning() << "unnamed:" << unnamed;
  return unnamed;
}

// A double click as a person makes it: the item view wants the press first.
void DoubleClick(QWidget* viewport, const QPoint& at) {
  // The plain click selects the item and makes it current; the double click then reaches the view
  // as a second press on the same spot.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

bool Press(LearningWorld& world, RemoteKey key) {
  // Returns whether the simulator caught the key; events are processed before returning so the
  // view has shown the model's change.
  const bool caught = world.Press(key);
  QCoreApplication::processEvents();
  return caught;
}

}  // namespace

class LearningViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void learningListShowsTheRowsAndTheMessageLine() {
    ViewWorld w;
    // Starts from a default sheet so only the answers set below count.
    w.sheet = {};
    w.sheet.deviceName = "Cable";
    // With all four answers set to 1 the list has 14 rows, ending in "00" and ".".
    w.sheet.displayMode = w.sheet.digital = w.sheet.hundredKey = w.sheet.inputType = 1;
    w.sheet.startAfresh = true;
    auto made = MakeCLearningPageView(w.context, nullptr);
    auto* view = qobject_cast<LearningPageView*>(made.get());
    QVERIFY(view != nullptr);
    QSignalSpy buttons(view, &WizardPageView::buttonsChanged);
    view->resize(640, 388);
    view->show();
    // Only Back is offered on entry; Next waits until every row is learned.
    QCOMPARE(view->model().OnSetActive(w.sheet), unsigned{wizard::kButtonBack});
    // Refresh after OnSetActive so the widgets show the model's fresh state.
    view->Refresh();

    QTreeWidget* list = view->list();
    QStringList labels;
    for (int i = 0; i < list->topLevelItemCount(); ++i) labels << list->topLevelItem(i)->text(0);
    QCOMPARE(labels,
             (QStringList{"#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9", "OK", "Power", "00", "."}));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("1st"));
    QCOMPARE(list->headerItem()->text(3), QStringLiteral("Result"));
    // The message line starts hidden and appears only on a mismatch.
    QVERIFY(!view->messageLine()->isVisibleTo(view));
    QCOMPARE(Unnamed(*view), QStringList{});

    QVERIFY(Press(w.world, RemoteKey::k0));
    // The first press of k0 fills row 0's 1st column.
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("O"));
    QVERIFY(Press(w.world, RemoteKey::k5));
    QVERIFY(view->messageLine()->isVisibleTo(view));
    QCOMPARE(view->messageLine()->text(), QStringLiteral("1st and 2nd are different."));
    // A 2nd press that differs shows the message and clears the 1st column, so row 0 must be
    // learned again from its first press.
    QCOMPARE(list->topLevelItem(0)->text(1), QString());

    // Learning every key sets Back and Next on the sheet.
    const RemoteKey keys[] = {RemoteKey::k0,  RemoteKey::k1,     RemoteKey::k2,       RemoteKey::k3,  RemoteKey::k4,
                              RemoteKey::k5,  RemoteKey::k6,     RemoteKey::k7,       RemoteKey::k8,  RemoteKey::k9,
                              RemoteKey::kOk, RemoteKey::kPower, RemoteKey::kPlus100, RemoteKey::kDot};
    // Two equal presses per key learn the rows in order, starting again with row 0 after the
    // mismatch.
    for (RemoteKey key : keys) {
      QVERIFY(Press(w.world, key));
      QVERIFY(Press(w.world, key));
    }
    QVERIFY(!view->messageLine()->isVisibleTo(view));
    // The last row reports a result in column 3, and the current item follows learning down to
    // that row.
    QCOMPARE(list->topLevelItem(13)->text(3), QStringLiteral("V"));
    QCOMPARE(list->currentItem(), list->topLevelItem(13));
    // buttonsChanged fires exactly once, when the last row is learned, carrying Back and Next
    // together.
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.at(0).at(0).toUInt(), unsigned{wizard::kButtonBack | wizard::kButtonNext});
  }

  void doubleClickOnALearnedRowAsksToLearnItAgain() {
    ViewWorld w;
    w.sheet.deviceName = "Cable";
    w.sheet.startAfresh = true;
    auto made = MakeCLearningPageView(w.context, nullptr);
    auto* view = static_cast<LearningPageView*>(made.get());
    view->resize(640, 388);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    (void)view->model().OnSetActive(w.sheet);
    view->Refresh();
    // Learns rows 0 and 1 only, leaving row 5 unlearned for the check below.
    for (RemoteKey key : {RemoteKey::k0, RemoteKey::k0, RemoteKey::k1, RemoteKey::k1}) QVERIFY(Press(w.world, key));

    // The prompt is answered "no", so the row is not cleared.
    w.world.prompts.answers = {false};
    QTreeWidget* list = view->list();
    const QRect row1 = list->visualItemRect(list->topLevelItem(1));
    DoubleClick(list->viewport(), row1.center());
    // Double-clicking learned row 1 asks exactly once with this text and makes the row current.
    QCOMPARE(w.world.prompts.Texts(), (std::vector<std::string>{"Do you want to learn this item again"}));
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    // A row not learned yet does not ask.
    const QRect row5 = list->visualItemRect(list->topLevelItem(5));
    DoubleClick(list->viewport(), row5.center());
    // The count stays at 1: row 5 added no prompt.
    QCOMPARE(w.world.prompts.shown.size(), std::size_t{1});
  }

  void sayingNoToTheBusyDeviceClosesTheWizard() {
    ViewWorld w;
    // With the device busy and the prompt answered "no", OnSetActive closes the parent dialog as
    // Rejected and hides it.
    w.world.hardware->SetOccupied(true);
    w.world.prompts.answers = {false};
    QDialog sheet;
    // The page is parented to a plain QDialog that stands in the sheet's place so its result can
    // be checked.
    auto made = MakeCLearningPageView(w.context, &sheet);
    sheet.show();
    (void)made->model().OnSetActive(w.sheet);
    QCOMPARE(sheet.result(), int{QDialog::Rejected});
    QVERIFY(!sheet.isVisible());
  }

  void testPageKeypadAndAnswers_data() {
    QTest::addColumn<wizard::KeyTestPage::Kind>("kind");
    QTest::addColumn<QList<int>>("enabled");
    // The power test enables only keypad button 11; the channel test on a box with default answers
    // enables buttons 0 to 9.
    QTest::newRow("power") << wizard::KeyTestPage::Kind::kPower << QList<int>{11};
    QTest::newRow("channel, plain box") << wizard::KeyTestPage::Kind::kChannel
                                        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  }

  void testPageKeypadAndAnswers() {
    QFETCH(wizard::KeyTestPage::Kind, kind);
    QFETCH(QList<int>, enabled);
    ViewWorld w;
    keydb::LearnedCodes codes;
    // Codes for keys 0 to 9 go into slots 0 to 9; the cast uses the loop index as the RemoteKey,
    // so the digit keys' enum values must match their slots.
    for (int p = 0; p < 10; ++p) {
      codes[static_cast<std::size_t>(p)] =
          *platform::EncodeIrCode(sim::RemoteControl::BasePattern(static_cast<RemoteKey>(p)));
    }
    // Power's code goes into its own slot, so both test kinds find their keys in the file.
    codes[keydb::kKeyPower] = *platform::EncodeIrCode(sim::RemoteControl::BasePattern(RemoteKey::kPower));
    const auto list = keydb::BuildLearnedKeyList({}, codes);
    QVERIFY(list.ok());
    // The key file is written into the world's database folder and named in the sheet, where the
    // test page reads it.
    w.sheet.modelFile = w.world.dbFolder + "/50001.txt";
    QCOMPARE(keydb::WriteKeyFile(w.sheet.modelFile, *list).outcome, keydb::KeyFileWriteOutcome::Written);

    auto made = kind == wizard::KeyTestPage::Kind::kPower ? MakeCTestPowerKeyView(w.context, nullptr)
                                                          : MakeCTestConductionPageView(w.context, nullptr);
    auto* view = qobject_cast<TestPageView*>(made.get());
    QVERIFY(view != nullptr);
    view->show();
    QCOMPARE(view->model().OnSetActive(w.sheet), unsigned{wizard::kButtonBack});
    view->Refresh();
    // Checks all 14 keypad buttons: enabled exactly when listed, and each reachable by accessible
    // name or text.
    for (int p = 0; p < 14; ++p) {
      QCOMPARE(view->keypad()->button(p)->isEnabled(), enabled.contains(p));
      QVERIFY(!view->keypad()->button(p)->accessibleName().isEmpty() || !view->keypad()->button(p)->text().isEmpty());
    }
    QCOMPARE(Unnamed(*view), QStringList{});

    // The keypad sends through the simulated blaster.
    const int sends = w.world.port->sends;
    // Clicking the first enabled key sends once through the simulated port; for the power test the
    // simulated box is then on.
    QTest::mouseClick(view->keypad()->button(enabled.first()), Qt::LeftButton);
    QCOMPARE(int{w.world.port->sends}, sends + 1);
    if (kind == wizard::KeyTestPage::Kind::kPower) QVERIFY(w.world.hardware->Status().power);

    // The spy starts after the keypad click, so only the answer's signal is counted.
    QSignalSpy buttons(view, &WizardPageView::buttonsChanged);
    QTest::mouseClick(view->missingRadio(), Qt::LeftButton);
    // Choosing "missing" enables Next: one buttonsChanged carrying Back and Next, and OnWizardNext
    // then allows leaving.
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.at(0).at(0).toUInt(), unsigned{wizard::kButtonBack | wizard::kButtonNext});
    QVERIFY(view->model().OnWizardNext(w.sheet).allowed);
    // Coming round again: no answer is checked.
    (void)view->model().OnSetActive(w.sheet);
    // Re-entering the page clears both answers.
    view->Refresh();
    QVERIFY(!view->missingRadio()->isChecked());
    QVERIFY(!view->correctRadio()->isChecked());
    QTest::mouseClick(view->correctRadio(), Qt::LeftButton);
    QVERIFY(view->correctRadio()->isChecked());
    // Choosing "correct" records result 1 on the test model.
    QCOMPARE(view->test().result(), 1);
  }

  void finishPageOptionFollowsTheLaunch() {
    // Each launch mode gets a fresh world so the two passes share no state.
    for (auto mode : {wizard::LaunchMode::kNormal, wizard::LaunchMode::kMediaCenter}) {
      ViewWorld w;
      w.sheet.launchMode = mode;
      auto made = MakeCReadyToUsePageView(w.context, nullptr);
      auto* view = qobject_cast<FinishPageView*>(made.get());
      QVERIFY(view != nullptr);
      view->show();
      // The finish page offers Back and Finish on entry.
      QCOMPARE(view->model().OnSetActive(w.sheet), unsigned{wizard::kButtonBack | wizard::kButtonFinish});
      view->Refresh();
      const bool normal = mode == wizard::LaunchMode::kNormal;
      // The schedule option is shown and pre-checked only for a normal launch; unchecking it turns
      // scheduleNow off.
      QCOMPARE(view->scheduleOption()->isVisibleTo(view), normal);
      QCOMPARE(view->scheduleOption()->isChecked(), normal);
      QCOMPARE(Unnamed(*view), QStringList{});
      if (normal) {
        QTest::mouseClick(view->scheduleOption(), Qt::LeftButton);
        QVERIFY(!view->finish().scheduleNow());
      }
    }
  }

  void deviceListRemovesAndMarksTheCurrentDevice() {
    ViewWorld w;
    for (const char* name : {"Alpha", "Beta"}) {
      DeviceEntry entry;
      entry.brandName = "User Defined";
      entry.modelName = name;
      // Both devices are registered under the "User Defined" brand with their model names.
      QVERIFY(DeviceRegistry(w.world.store).RegisterDevice(entry, false));
    }
    // Marks Alpha as the current device in the current user's settings.
    QVERIFY(w.world.store.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", "Alpha"));
    // Records every device whose schedules the dialog asks to remove, and reports 0 removed.
    struct Remover final : wizard::ScheduleRemover {
      platform::Result<int> RemoveSchedulesOf(std::string_view device) override {
        removed.emplace_back(device);
        return 0;
      }
      std::vector<std::string> removed;
    };
    auto remover = std::make_unique<Remover>();
    // A raw pointer is kept before ownership moves into the dialog, so the names can be read
    // afterwards.
    Remover* removed = remover.get();
    DeviceListDialog dialog(w.context, std::move(remover));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Device Manager"));
    QTreeWidget* list = dialog.list();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Device Name"));
    // Row 0, Alpha, carries the current-device icon and accessible text.
    QVERIFY(!list->topLevelItem(0)->icon(0).isNull());
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(), QStringLiteral("Current device"));
    QCOMPARE(Unnamed(dialog), QStringList{});
    // The three columns fill the list.
    const int widths = list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2);
    // The columns may not be wider than the viewport plus the scrollbar, and may leave at most 30
    // px unused; on failure the message lists the three widths and the viewport width.
    QVERIFY(widths <= list->viewport()->width() + list->verticalScrollBar()->width());
    QVERIFY2(widths >= list->viewport()->width() - 30, qPrintable(QStringLiteral("%1 %2 %3 / %4")
                                                                      .arg(list->columnWidth(0))
                                                                      .arg(list->columnWidth(1))
                                                                      .arg(list->columnWidth(2))
                                                                      .arg(list->viewport()->width())));

    // The bin of row 0, the current device: asked, then Beta is current.
    w.world.prompts.answers = {true};
    // Finds the centre of one cell from the row's rectangle and the header section's position and
    // width, so a click lands in the right column.
    auto cell = [list](int row, int column) {
      QRect rect = list->visualItemRect(list->topLevelItem(row));
      rect.setLeft(list->header()->sectionViewportPosition(column));
      rect.setWidth(list->columnWidth(column));
      return rect.center();
    };
    // Clicking column 2 of row 0 hits its bin; the prompt asked once is answered yes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell(0, 2));
    QCOMPARE(w.world.prompts.Texts().size(), std::size_t{1});
    QCOMPARE(list->topLevelItemCount(), 1);
    // Removing the current device makes Beta current, in the list and in the store, and hands
    // Alpha to the remover.
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Beta"));
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(), QStringLiteral("Current device"));
    QCOMPARE(removed->removed, (std::vector<std::string>{"Alpha"}));
    QCOMPARE(w.world.store.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device").value_or(""), std::string("Beta"));

    // "+": the tray runs the wizard; a box it registered shows at once.
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    // The add button reaches the tray through the second callback, so `sent` holds
    // WM_START_WIZARD.
    QCOMPARE(w.sent, (std::vector<std::uint32_t>{wizard::WM_START_WIZARD}));
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    // The close button accepts the dialog.
    QCOMPARE(dialog.result(), int{QDialog::Accepted});
  }
};

}  // namespace quorvane::ui

// The test class is declared in this .cpp with Q_OBJECT, so the generated moc file is included
// here.
QTEST_MAIN(quorvane::ui::LearningViewsTest)
#include "LearningViewsTest.moc"
