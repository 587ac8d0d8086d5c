// The editor storing through the real service on a private bus: a refused
// add shows the text of its error number and keeps the editor open; the
// corrected schedule is stored.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "EditorUiSupport.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/loop/EventLoop.h"
#include "scheduler/client/ScheduleServiceConnection.h"
#include "scheduler/ui/ScheduleEditorDialog.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"

namespace quorvane::ui {
namespace {

using scheduler::EditorMessage;

class EditorWithServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env_.ok());
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    ASSERT_TRUE(service_.Start().ok()) << service_.Output();
    auto holder = automation::ScheduleProgramClient::Connect();
    ASSERT_TRUE(holder.ok()) << holder.error().message;
    holder_ = std::move(*holder);
    auto loop = platform::EventLoop::Create();
    ASSERT_TRUE(loop.ok());
    loop_ = std::move(*loop);
    connection_ = std::make_unique<scheduler::ScheduleServiceConnection>(nullptr, *loop_, nullptr);
    ASSERT_TRUE(connection_->InitScheduleServ());
    ASSERT_NE(connection_->service(), nullptr);
  }

  // The environment's service sees the test's private folder as well.
  testing::EditorEnvironment env_;
  bool located_ = (quorvane::testing::UseLocationsIn(env_.dir().path()), true);
  quorvane::testing::PrivateBus bus_;
  quorvane::testing::ServiceProcess service_;
  std::unique_ptr<automation::ScheduleProgramClient> holder_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<scheduler::ScheduleServiceConnection> connection_;
};

TEST_F(EditorWithServiceTest, ARefusedAddShowsItsTextAndTheCorrectedOneIsStored) {
  ScheduleEditorDialog::Options options;
  options.purpose = scheduler::EditorPurpose::Add;
  options.service = connection_->service();
  options.dataFolder = env_.dir().File("no-artwork");
  ScheduleEditorDialog dialog(env_.context(), std::move(options));
  std::vector<EditorMessage> shown;
  dialog.SetMessagePrompt([&](QWidget*, const EditorMessage& message, bool) {
    shown.push_back(message);
    return true;
  });
  dialog.show();
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("programName"));
  auto* major = dialog.findChild<QLineEdit*>(QStringLiteral("majorChannel"));
  auto* save = dialog.findChild<QPushButton*>(QStringLiteral("save"));
  ASSERT_TRUE(name && major && save);
  name->clear();
  QTest::keyClicks(name, QStringLiteral("Winter Concert"));
  major->clear();
  QTest::keyClicks(major, QStringLiteral("12"));

  // The editor's clock says January 2025: a one-time recording then lies
  // in the service's past, and the service refuses it (nErr 5).
  save->click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "WARNING: The time setting is not valid! Please change the time setting.");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(holder_->GetScheduleProgramNum()->nNum, 0);

  // Every Monday instead: a series is never in the past.
  auto* monday = dialog.findChild<QCheckBox*>(QStringLiteral("weekday1"));
  ASSERT_NE(monday, nullptr);
  monday->click();
  save->click();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.submitResult().reload);
  auto stored = holder_->GetScheduleProgramEx2(0);
  ASSERT_TRUE(stored.ok() && stored->box);
  EXPECT_EQ(wire::GetText(stored->box->description), "Winter Concert");
  EXPECT_EQ(wire::GetText(stored->box->szMajorCh), "12");
  EXPECT_EQ(stored->box->interval, wire::WEEKLY);
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
