// The list window against the real service on a private bus, offscreen.

#include "scheduler/ui/ScheduleListWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "common/ui/QtLoopBridge.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/clock/Clock.h"
#include "scheduler/app/SchedulerMessages.h"
#include "scheduler/skin/SkinControlIds.h"
#include "scheduler/ui/SkinButton.h"
#include "tests/service/automation/AutomationTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::RunQtUntil;

using namespace std::chrono_literals;
using platform::S_OK;

// Answers the next message box with `button` once it is shown.
void AnswerNextMessageBox(QMessageBox::StandardButton button, std::string* text = nullptr) {
  // The lambda is queued rather than run, so it first runs inside the modal event loop that the
  // following click starts; call this before that click, or the box blocks the test with nothing
  // to answer it.
  QTimer::singleShot(0, qApp, [button, text] {
    // Waits up to ten seconds for a message box to become the active modal widget; if none shows,
    // the lambda returns without clicking.
    RunQtUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 10s);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (text != nullptr) *text = box->text().toStdString();
    // Clicking the button closes the box, which ends its modal loop and lets the click that opened
    // it return.
    box->button(button)->click();
  });
}

class ScheduleListWindowTest : public ::testing::Test {
 protected:
  // The private bus must be up before the service starts and the service before the client
  // connects; the Qt bridge is built on the event loop the window is later given.
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    const platform::Status started = service_.Start();
    ASSERT_TRUE(started.ok()) << service_.Output();
    auto holder = automation::ScheduleProgramClient::Connect();
    ASSERT_TRUE(holder.ok()) << holder.error().message;
    holder_ = std::move(*holder);
    auto loop = platform::EventLoop::Create();
    ASSERT_TRUE(loop.ok());
    loop_ = std::move(*loop);
    auto bridge = QtLoopBridge::Create(*loop_);
    ASSERT_TRUE(bridge.ok());
    bridge_ = std::move(*bridge);
  }

  void Add(const std::string& id, int hour) {
    // Adds through the service as any client would; S_OK means it was stored.
    ASSERT_EQ(holder_->AddScheduleProgram2(testing::DailyBox(id, hour, 0, 30))->hr, S_OK);
  }

  std::unique_ptr<ScheduleListWindow> Open() {
    ScheduleListWindow::Context context{platform::RealClock(), texts_, store_, *loop_, nullptr,
                                        std::string(std::getenv("QUORVANE_BINARY_DIR")) + "/share/quorvane"};
    ScheduleListWindow::Flows flows;
    // Counts the window's own report that it was destroyed; the stop test waits on this.
    flows.destroyed = [this] { ++destroyed_; };
    auto window = std::make_unique<ScheduleListWindow>(context, flows);
    // Shown so geometry, header sizes and selection behave as on screen.
    window->show();
    return window;
  }

  testing::TempDir folder_;
  // Runs before store_ is built, since members initialise in declaration order, so the store and
  // language table read the isolated locations.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  SettingsStore store_;
  LanguageTable texts_{store_};
  // Declared before service_ so the service is started after the bus exists and destroyed before
  // it.
  testing::PrivateBus bus_;
  testing::ServiceProcess service_;
  std::unique_ptr<automation::ScheduleProgramClient> holder_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<QtLoopBridge> bridge_;
  int destroyed_ = 0;
};

TEST_F(ScheduleListWindowTest, ShowsTheServicesSchedulesAndDeletesAfterTheQuestion) {
  Add("SI_A", 20);
  Add("SI_B", 21);
  auto window = Open();
  ASSERT_TRUE(window->hasSkin());
  QTreeWidget* list = window->list();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // Column 3 holds the name and column 4 the channel.
  EXPECT_EQ(list->topLevelItem(0)->text(3), "News SI_A");
  EXPECT_EQ(list->topLevelItem(1)->text(4), "12");
  EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());  // a daily schedule: the series picture
  EXPECT_TRUE(list->topLevelItem(0)->isSelected());
  // The status icon column is fixed at 31 pixels.
  EXPECT_EQ(list->header()->sectionSize(0), 31);
  EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Fixed);

  // Every skin button is there, named for screen readers.
  for (int id : {skin::kSkinAddButton, skin::kSkinUpdateButton, skin::kSkinDeleteButton, skin::kSkinDeleteAllButton,
                 skin::kSkinCloseButton}) {
    SkinButton* button = window->skinButton(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->accessibleName().isEmpty()) << id;
  }
  EXPECT_TRUE(window->skinButton(skin::kSkinDeleteButton)->isEnabled());

  // Cancel keeps the schedule; OK deletes it in the service.
  std::string question;
  // Cancel: the question is captured but the service still holds both schedules.
  AnswerNextMessageBox(QMessageBox::Cancel, &question);
  window->skinButton(skin::kSkinDeleteButton)->click();
  EXPECT_EQ(question, "Delete a Shedule:\"News SI_A\"");
  EXPECT_EQ(holder_->GetScheduleProgramNum()->nNum, 2);
  // Selecting the second row makes OK delete SI_B, leaving SI_A.
  list->setCurrentItem(list->topLevelItem(1));
  AnswerNextMessageBox(QMessageBox::Ok);
  window->skinButton(skin::kSkinDeleteButton)->click();
  EXPECT_EQ(holder_->GetScheduleProgramNum()->nNum, 1);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(3), "News SI_A");
  EXPECT_TRUE(list->topLevelItem(0)->isSelected());  // the new last row

  AnswerNextMessageBox(QMessageBox::Ok);
  window->skinButton(skin::kSkinDeleteAllButton)->click();
  EXPECT_EQ(holder_->GetScheduleProgramNum()->nNum, 0);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // With the list empty, update and delete are disabled.
  EXPECT_FALSE(window->skinButton(skin::kSkinUpdateButton)->isEnabled());
  EXPECT_FALSE(window->skinButton(skin::kSkinDeleteButton)->isEnabled());
}

TEST_F(ScheduleListWindowTest, TheServiceStoppingClosesTheWindowAndItsStateIsKept) {
  Add("SI_A", 20);
  auto window = Open();
  window->setGeometry(40, 50, 700, 500);
  // Column 3, the name column, is widened to 260 so the saved width can be checked.
  window->list()->header()->resizeSection(3, 260);
  // The service tells the window when it stops; the window closes.
  holder_.reset();
  service_.Terminate();
  // Spins Qt until the window reports its destruction after the service has gone.
  ASSERT_TRUE(RunQtUntil([&] { return destroyed_ == 1; }));
  EXPECT_FALSE(window->isVisible());
  // Column width and window size are written under the user's ScheduleMonitor key when the window
  // closes.
  const auto width = store_.ReadDword(Hive::CurrentUser, "Software\\Quorvane\\Velmora Scheduler\\ScheduleMonitor",
                                      "ColumnWidthProgramName");
  EXPECT_EQ(width, 260u);
  EXPECT_EQ(store_.ReadDword(Hive::CurrentUser, "Software\\Quorvane\\Velmora Scheduler\\ScheduleMonitor",
                             "WindowPosWidth"),
            700u);
  window.reset();
  // The next window starts where this one ended (without a service).
  auto again = Open();
  EXPECT_EQ(again->width(), 700);
  EXPECT_EQ(again->list()->header()->sectionSize(3), 260);
}

TEST_F(ScheduleListWindowTest, WithoutTheServiceTheWindowIsEmptyAndCallsNothing) {
  service_.Terminate();
  // Waits for the process to exit, so the window surely opens with no service.
  ASSERT_TRUE(service_.WaitForExit(20s).has_value());
  holder_.reset();
  auto window = Open();
  EXPECT_EQ(window->service(), nullptr);
  EXPECT_EQ(window->list()->topLevelItemCount(), 0);
  // A reload request without a service loads nothing.
  window->HandleMessage({scheduler::WM_RELOAD_SCHEDULES, 0, 0});
  EXPECT_EQ(window->list()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Offscreen unless the caller chose a platform, so the tests run without a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Built after InitGoogleTest has removed its flags from argv, and before any widget is made.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
