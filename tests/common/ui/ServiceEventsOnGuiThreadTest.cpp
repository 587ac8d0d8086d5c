// The service's events reach a Qt window on the GUI thread through the
// bridge: the client is driven by Qt's own event loop, no second thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/QtLoopBridge.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/loop/EventLoop.h"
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
using automation::ScheduleProgramClient;
using platform::S_OK;

// A window that shows what the service said, as the scheduler's list
// window will: the sink only writes into it.
class EventWindow final : public automation::ScheduleProgramEvents {
 public:
  EventWindow() { label_.show(); }
  void OnActiveSchedule2(const wire::SCHEDULE_PROGRAM_BOX& box) override {
    Heard("active " + wire::GetText(box.ID));
  }
  void OnStopSchedule() override { Heard("stop"); }
  void OnInvokeCloseAP() override { Heard("close"); }
  void OnDisconnected() override { Heard("gone"); }

  std::vector<std::string> heard;
  bool allOnGuiThread = true;

 private:
  void Heard(const std::string& what) {
    allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
    heard.push_back(what);
    label_.setText(QString::fromStdString(what));
  }
  QLabel label_;
};

class ServiceEventsOnGuiThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    testing::UseLocationsIn(folder_.path());
    const platform::Status started = service_.Start();
    ASSERT_TRUE(started.ok()) << service_.Output();
    auto loop = platform::EventLoop::Create();
    ASSERT_TRUE(loop.ok()) << loop.error().message;
    loop_ = std::move(*loop);
    auto bridge = QtLoopBridge::Create(*loop_);
    ASSERT_TRUE(bridge.ok()) << bridge.error().message;
    bridge_ = std::move(*bridge);
    auto client = ScheduleProgramClient::Connect({automation::BusChoice::kAuto, 20s});
    ASSERT_TRUE(client.ok()) << client.error().message;
    client_ = std::move(*client);
    ASSERT_TRUE(client_->AttachTo(*loop_).ok());
    client_->Advise(&window_);
  }

  testing::TempDir folder_;
  testing::PrivateBus bus_;
  testing::ServiceProcess service_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<QtLoopBridge> bridge_;
  std::unique_ptr<ScheduleProgramClient> client_;  // goes before the bridge and the loop
  EventWindow window_;
};

TEST_F(ServiceEventsOnGuiThreadTest, EventsOfCallsMadeFromGuiCodeReachTheWindow) {
  // A button's slot makes the calls; the events come afterwards, from Qt's
  // loop, never inside a call.
  std::vector<std::string> heardDuringCalls;
  QTimer::singleShot(0, qApp, [&] {
    ASSERT_EQ(client_->InVokeCloseAP()->hr, S_OK);
    ASSERT_EQ(client_->ActiveSchedule2(testing::DailyBox("SI_GUI", 20, 0, 5))->hr, S_OK);
    heardDuringCalls = window_.heard;
  });
  ASSERT_TRUE(RunQtUntil([&] { return window_.heard.size() >= 2; }));
  EXPECT_TRUE(heardDuringCalls.empty());
  EXPECT_EQ(window_.heard, (std::vector<std::string>{"close", "active SI_GUI"}));
  EXPECT_TRUE(window_.allOnGuiThread);
}

TEST_F(ServiceEventsOnGuiThreadTest, TheServiceStoppingReachesTheWindow) {
  ASSERT_EQ(client_->Initialize()->hr, S_OK);
  // The service ends on its own; only Qt's loop is running here.
  service_.Terminate();
  ASSERT_TRUE(RunQtUntil([&] { return !window_.heard.empty() && window_.heard.back() == "gone"; }));
  EXPECT_EQ(window_.heard, (std::vector<std::string>{"stop", "gone"}));
  EXPECT_TRUE(window_.allOnGuiThread);
  EXPECT_FALSE(client_->IsConnected());
}

}  // namespace
}  // namespace quorvane::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
