// Kitroster's dialog on the screen (offscreen): the template and its
// accessible names, column 0 on overflow, clicks on the real list, the
// skinned removal question with the schedules removed in the real service,
// "+" through a tray window, and the about box.

#include "devmanager/ui/KitrosterDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>

#include "common/ui/MessageBoxView.h"
#include "common/ui/QtLoopBridge.h"
#include "devmanager/ui/AboutKitrosterDialog.h"
#include "interface/client/ScheduleProgramClient.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/winmsg/WindowEndpoint.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace quorvane::ui {
namespace {

using namespace std::chrono_literals;
using devmanager::CKitrosterDlg;
using quorvane::testing::RunQtUntil;

// Builds the data folder from the QUORVANE_BINARY_DIR environment variable, the same layout the
// screenshot tool uses.
std::string DataFolder() { return std::string(std::getenv("QUORVANE_BINARY_DIR")) + "/share/quorvane"; }

// What the next skinned box showed, once it has been answered.
struct Answered {
  // Stays false when no skinned box became modal within the wait, which the tests assert on.
  bool shown = false;
  std::string text;
  bool yesShown = false;
  bool noShown = false;
  bool okShown = false;
};

// Queues the answer on a zero-delay timer, so it runs only once the event loop spins, that is,
// inside the modal box opened by the click that follows. It waits up to 10 s for a MessageBoxView,
// records its text and which of Yes, No and Ok are visible, then clicks the requested button.
// `seen` must outlive the box.
void AnswerNextBox(MessageBoxButton button, Answered* seen) {
  QTimer::singleShot(0, qApp, [button, seen] {
    RunQtUntil([] { return qobject_cast<MessageBoxView*>(QApplication::activeModalWidget()) != nullptr; }, 10s);
    auto* box = qobject_cast<MessageBoxView*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen->shown = true;
    seen->text = box->messageLabel()->text().toStdString();
    seen->yesShown = box->button(MessageBoxButton::Yes)->isVisible();
    seen->noShown = box->button(MessageBoxButton::No)->isVisible();
    seen->okShown = box->button(MessageBoxButton::Ok)->isVisible();
    box->button(button)->click();
  });
}

class KitrosterDialogTest : public ::testing::Test {
 protected:
  // Each test depends on the private bus; the temporary locations are already set by the member
  // initializers.
  void SetUp() override { ASSERT_TRUE(bus_.ok()) << bus_.error(); }

  // Writes one subkey per device with its ModelName, then the Count and the current Device name
  // under kDeviceKeyPath in the current user's hive.
  void Devices(int count, const std::string& current) {
    for (int i = 0; i < count; ++i) {
      const std::string name = Name(i);
      ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\" + name, "ModelName", name));
    }
    ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", static_cast<std::uint32_t>(count)));
    ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", current));
  }
  // Names that sort in the order of their numbers.
  static std::string Name(int i) { return "Box " + std::string(i < 10 ? "0" : "") + std::to_string(i); }

  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
  // returning void.
  std::unique_ptr<KitrosterDialog> Open() {
    auto dialog = std::make_unique<KitrosterDialog>(app_, DataFolder());
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }

  std::string Current() const {
    return store_.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device").value_or("<none>");
  }

  static std::vector<std::string> Shown(const QTreeWidget* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      names.push_back(list->topLevelItem(i)->text(CKitrosterDlg::kColumnName).toStdString());
    }
    return names;
  }
  // The state column's UserRole value is the mark: the tests expect 2 on the current device's row
  // and 1 on every other row.
  static std::vector<int> Marks(const QTreeWidget* list) {
    std::vector<int> marks;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      marks.push_back(list->topLevelItem(i)->data(CKitrosterDlg::kColumnState, Qt::UserRole).toInt());
    }
    return marks;
  }
  // -1 unless exactly one row is selected.
  static int SelectedRow(const QTreeWidget* list) {
    const auto selected = list->selectedItems();
    return selected.size() == 1 ? list->indexOfTopLevelItem(selected.front()) : -1;
  }
  // The middle of a cell in the list's viewport.
  static QPoint Cell(QTreeWidget* list, int row, int column) {
    const QRect rowRect = list->visualItemRect(list->topLevelItem(row));
    const int x = list->header()->sectionViewportPosition(column) + list->columnWidth(column) / 2;
    return {x, rowRect.center().y()};
  }
  static void Click(QTreeWidget* list, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(list->viewport(), button, Qt::NoModifier, at);
  }

  quorvane::testing::TempDir folder_;
  // Same ordering trick as in the schedule tests: the locations are set before the bus, store and
  // app are built.
  bool located_ = (quorvane::testing::UseLocationsIn(folder_.path()), true);
  quorvane::testing::PrivateBus bus_;
  SettingsStore store_;
  devmanager::CKitrosterApp app_;
};

TEST_F(KitrosterDialogTest, ShowsTheTemplateWithEveryControlNamed) {
  Devices(3, Name(1));
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "Device Manager");
  EXPECT_EQ(dialog->size(), QSize(480, 325));
  EXPECT_EQ(dialog->addButton()->geometry(), QRect(15, 15, 33, 23));
  EXPECT_EQ(dialog->list()->geometry(), QRect(11, 44, 443, 226));
  EXPECT_EQ(dialog->closeButton()->geometry(), QRect(378, 275, 75, 23));
  EXPECT_EQ(dialog->addButton()->text(), "+");
  EXPECT_EQ(dialog->closeButton()->text(), "Close");
  EXPECT_FALSE(dialog->editor()->isVisible());
  EXPECT_EQ(dialog->aboutAction()->text(), "&About Kitroster...");

  QTreeWidget* list = dialog->list();
  EXPECT_EQ(list->headerItem()->text(0), "");
  EXPECT_EQ(list->headerItem()->text(1), "Device Name");
  EXPECT_EQ(list->headerItem()->text(2), "");
  EXPECT_FALSE(list->header()->sectionsClickable());
  EXPECT_EQ(Shown(list), (std::vector<std::string>{Name(0), Name(1), Name(2)}));
  // The middle row carries mark 2 because Name(1) was written as the current device.
  EXPECT_EQ(Marks(list), (std::vector<int>{1, 2, 1}));
  ASSERT_TRUE(dialog->hasImages());
  for (int row = 0; row < 3; ++row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    EXPECT_FALSE(item->icon(CKitrosterDlg::kColumnState).isNull());
    EXPECT_FALSE(item->icon(CKitrosterDlg::kColumnRemove).isNull());
    EXPECT_FALSE(item->data(CKitrosterDlg::kColumnState, Qt::AccessibleTextRole).toString().isEmpty());
    EXPECT_EQ(item->data(CKitrosterDlg::kColumnRemove, Qt::AccessibleTextRole).toString(),
              QString::fromStdString("Remove " + Name(row)));
  }
  EXPECT_EQ(list->topLevelItem(1)->data(CKitrosterDlg::kColumnState, Qt::AccessibleTextRole).toString(),
            "Current device");

  // Screen readers find every control by name.
  EXPECT_FALSE(dialog->accessibleName().isEmpty());
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    // Only buttons, item views, line edits and headers are checked; labels and other widgets may
    // stay unnamed.
    if (qobject_cast<QAbstractButton*>(widget) == nullptr && qobject_cast<QAbstractItemView*>(widget) == nullptr &&
        qobject_cast<QLineEdit*>(widget) == nullptr && qobject_cast<QHeaderView*>(widget) == nullptr) {
      continue;
    }
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className() << " "
                                                     << widget->objectName().toStdString();
  }
}

TEST_F(KitrosterDialogTest, ColumnZeroIs17PixelsNarrowerWhenTheRowsOverflowAndNothingIsCut) {
  Devices(3, Name(0));
  auto fits = Open();
  int fitWidth = fits->list()->columnWidth(0);
  EXPECT_FALSE(fits->list()->verticalScrollBar()->isVisible());
  // Adds Box 03 to Box 39 while the first dialog is open; the second dialog reads the 40 devices
  // afresh and overflows.
  for (int i = 3; i < 40; ++i) {
    ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\" + Name(i), "ModelName", Name(i)));
  }
  ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", 40));
  auto overflows = Open();
  EXPECT_TRUE(overflows->list()->verticalScrollBar()->isVisible());
  EXPECT_EQ(fitWidth, 32);
  EXPECT_EQ(fitWidth - overflows->list()->columnWidth(0), 17);
  // The three columns stay inside the list, scroll bar or not.
  for (const auto* dialog : {fits.get(), overflows.get()}) {
    const QTreeWidget* list = dialog->list();
    const int total = list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2);
    EXPECT_LE(total, list->viewport()->width());
  }
  // Removing rows later does not fit the column again.
  fits.reset();
  Answered removal;
  AnswerNextBox(MessageBoxButton::Yes, &removal);
  // Yes removes row 5, leaving 39 rows, yet column 0 keeps its narrowed width.
  Click(overflows->list(), Cell(overflows->list(), 5, CKitrosterDlg::kColumnRemove));
  ASSERT_TRUE(removal.shown);
  EXPECT_EQ(overflows->list()->topLevelItemCount(), 39);
  EXPECT_EQ(overflows->list()->columnWidth(0), fitWidth - 17);
}

TEST_F(KitrosterDialogTest, OnlyAClickOnTheMarkOfAnotherRowChangesTheCurrentDevice) {
  // Four devices with Box 01 current, so rows 0, 2 and 3 carry mark 1.
  Devices(4, Name(1));
  auto dialog = Open();
  QTreeWidget* list = dialog->list();

  // The name column selects the row and changes nothing else.
  Click(list, Cell(list, 2, CKitrosterDlg::kColumnName));
  EXPECT_EQ(Current(), Name(1));
  EXPECT_EQ(SelectedRow(list), 2);
  EXPECT_EQ(Marks(list), (std::vector<int>{1, 2, 1, 1}));
  // The mark of the current row: nothing.
  Click(list, Cell(list, 1, CKitrosterDlg::kColumnState));
  EXPECT_EQ(Current(), Name(1));
  // The mark of another row makes it current.
  Click(list, Cell(list, 3, CKitrosterDlg::kColumnState));
  EXPECT_EQ(Current(), Name(3));
  EXPECT_EQ(Marks(list), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(SelectedRow(list), 3);

  // Beside the rows, with any button, the last selected row stays selected.
  const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 5);
  ASSERT_EQ(list->itemAt(below), nullptr);
  // Both buttons, with single and double clicks, leave row 3 selected.
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    Click(list, below, button);
    EXPECT_EQ(SelectedRow(list), 3);
    QTest::mouseDClick(list->viewport(), button, Qt::NoModifier, below);
    EXPECT_EQ(SelectedRow(list), 3);
  }
  // A right click on a row selects it; nothing else happens.
  Click(list, Cell(list, 0, CKitrosterDlg::kColumnState), Qt::RightButton);
  EXPECT_EQ(SelectedRow(list), 0);
  EXPECT_EQ(Current(), Name(3));

  // Space on the keyboard stands for a click on the selected row's mark.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(Current(), Name(0));
  EXPECT_EQ(Marks(list), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"), 4u);
}

class KitrosterDialogServiceTest : public KitrosterDialogTest {
 protected:
  // Runs the base SetUp first so the bus is up before the schedule service is started and the
  // client connects.
  void SetUp() override {
    KitrosterDialogTest::SetUp();
    const platform::Status started = service_.Start();
    ASSERT_TRUE(started.ok()) << service_.Output();
    auto client = automation::ScheduleProgramClient::Connect();
    ASSERT_TRUE(client.ok()) << client.error().message;
    client_ = std::move(*client);
  }
  // Asserts both the call and the service's result code, as the schedule tests do.
  void Add(const std::string& id, const std::string& device, int hour) {
    auto box = quorvane::testing::DailyBox(id, hour, 0, 30);
    wire::SetText(box.device, device);
    const auto added = client_->AddScheduleProgram2(box);
    ASSERT_TRUE(added.ok());
    ASSERT_EQ(added->hr, platform::S_OK) << id;
  }
  int Schedules() { return client_->GetScheduleProgramNum()->nNum; }

  quorvane::testing::ServiceProcess service_;
  std::unique_ptr<automation::ScheduleProgramClient> client_;
};

TEST_F(KitrosterDialogServiceTest, TheSkinnedQuestionDecidesAndYesRemovesTheDevicesSchedules) {
  // Box 00 has two schedules, and Box 02, the current device, has one.
  Devices(3, Name(2));
  Add("SI_0", Name(0), 5);
  Add("SI_1", Name(0), 6);
  Add("SI_2", Name(2), 7);
  auto dialog = Open();
  QTreeWidget* list = dialog->list();

  Answered no;
  AnswerNextBox(MessageBoxButton::No, &no);
  // After No, the list, the stored Count and the schedules are all unchanged.
  Click(list, Cell(list, 0, CKitrosterDlg::kColumnRemove));
  ASSERT_TRUE(no.shown);
  EXPECT_EQ(no.text,
            "Please note that all schedules related to this device will also be deleted. Remove this device from "
            "the list? ");
  EXPECT_TRUE(no.yesShown);
  EXPECT_TRUE(no.noShown);
  EXPECT_FALSE(no.okShown);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{Name(0), Name(1), Name(2)}));
  EXPECT_EQ(store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"), 3u);
  EXPECT_EQ(Schedules(), 3);

  // Yes on a row above the current one: the current device stays current.
  Answered yes;
  AnswerNextBox(MessageBoxButton::Yes, &yes);
  // Yes removes Box 00 and both its schedules; Box 02 stays current, now on row 1, and SI_2 is the
  // only schedule left.
  Click(list, Cell(list, 0, CKitrosterDlg::kColumnRemove));
  ASSERT_TRUE(yes.shown);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{Name(1), Name(2)}));
  EXPECT_EQ(Marks(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Current(), Name(2));
  EXPECT_EQ(store_.ReadDword(Hive::CurrentUser, kDeviceKeyPath, "Count"), 2u);
  EXPECT_EQ(Schedules(), 1);
  EXPECT_EQ(wire::GetText(client_->GetScheduleProgramEx2(0)->box->ID), "SI_2");

  // Delete on the keyboard asks the same question.
  list->setFocus();
  // Row 1 is Box 02, the current device; Delete removes it and its last schedule, leaving only Box
  // 01.
  Click(list, Cell(list, 1, CKitrosterDlg::kColumnName));
  Answered keyed;
  AnswerNextBox(MessageBoxButton::Yes, &keyed);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(keyed.shown);
  EXPECT_EQ(Shown(list), std::vector<std::string>{Name(1)});
  EXPECT_EQ(Schedules(), 0);
}

TEST_F(KitrosterDialogTest, PlusWaitsForTheWizardWithTheDialogDisabledAndThenShowsTheNewDevice) {
  Devices(1, Name(0));
  // The platform event loop is created for the tray endpoint to attach to, with a Qt bridge built
  // on it.
  auto loop = platform::EventLoop::Create();
  ASSERT_TRUE(loop.ok());
  auto bridge = QtLoopBridge::Create(**loop);
  ASSERT_TRUE(bridge.ok());

  // Null until the dialog is opened; the handler checks for null before touching it.
  KitrosterDialog* shown = nullptr;
  bool disabledMeanwhile = false;
  bool stayedOpen = false;
  std::vector<platform::WindowMessage> received;
  auto tray = platform::WindowEndpoint::Register(
      windows::kLearningTrayClass, windows::kLearningTrayTitle, [&](const platform::WindowMessage& message) {
        received.push_back(message);
        disabledMeanwhile = shown != nullptr && !shown->isEnabled();
        // Closing is refused while the wizard runs.
        if (shown != nullptr) shown->reject();
        stayedOpen = shown != nullptr && shown->isVisible();
        // Registers a new device as if the wizard had added it, so the dialog must pick it up once
        // the handler returns.
        DeviceEntry entry;
        entry.brandName = "User Defined";
        entry.modelName = "Attic Box";
        entry.modelFile = "/keys/Attic Box.txt";
        EXPECT_TRUE(DeviceRegistry(store_).RegisterDevice(entry, false));
        return std::int64_t{0};
      });
  ASSERT_TRUE(tray.ok()) << tray.error().message;
  ASSERT_TRUE((*tray)->AttachTo(**loop).ok());

  auto dialog = Open();
  shown = dialog.get();
  const int column0 = dialog->list()->columnWidth(0);
  dialog->addButton()->click();
  // The message has already been handled when click() returns, so the click waits for the tray's
  // reply.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, 1125u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(stayedOpen);
  // After the reply the dialog is enabled again and reloaded: "Attic Box" sorts before "Box 00"
  // and carries the current mark, and column 0 keeps its width.
  EXPECT_TRUE(dialog->isEnabled());
  EXPECT_EQ(Shown(dialog->list()), (std::vector<std::string>{"Attic Box", Name(0)}));
  EXPECT_EQ(Marks(dialog->list()), (std::vector<int>{2, 1}));
  EXPECT_EQ(dialog->list()->columnWidth(0), column0);
  (*tray)->Detach();
}

TEST_F(KitrosterDialogTest, TheAboutBoxNamesTheProgramAndItsVersion) {
  auto dialog = Open();
  bool seen = false;
  // The check runs on a zero-delay timer inside the about box's modal loop, started by trigger()
  // below, and closes the box with OK.
  QTimer::singleShot(0, qApp, [&seen] {
    RunQtUntil([] { return qobject_cast<AboutKitrosterDialog*>(QApplication::activeModalWidget()) != nullptr; }, 10s);
    auto* about = qobject_cast<AboutKitrosterDialog*>(QApplication::activeModalWidget());
    if (about == nullptr) return;
    seen = true;
    EXPECT_EQ(about->windowTitle(), "About Kitroster");
    EXPECT_EQ(about->text()->text(), "Kitroster, Version 1.0");
    EXPECT_FALSE(about->picture()->pixmap().isNull());
    EXPECT_EQ(about->okButton()->text(), "OK");
    about->okButton()->click();
  });
  dialog->aboutAction()->trigger();
  EXPECT_TRUE(seen);
  // Closing the about box must leave the device dialog open.
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace quorvane::ui

// gtest strips its own flags first, the offscreen platform is chosen unless the caller set one,
// and the QApplication must exist before any test builds a widget.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
