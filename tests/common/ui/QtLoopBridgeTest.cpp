/*
 * Tests QtLoopBridge, which serves a platform EventLoop from Qt's event loop on the GUI thread.
 * The fixture starts a private bus and a fresh EventLoop for each test. Bridge() attaches a bridge
 * to that loop, and Endpoint() registers a bus window whose handler runs from the loop. The tests
 * check that posted messages, timers, posted work, simulated time and sent messages are handled on
 * the GUI thread, and cover how the bridge stops, quits, claims the loop's thread, and refuses a
 * thread with no Qt loop. RunQtUntil and RunQtFor pump Qt while a test waits.
 */
#include "common/ui/QtLoopBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/SimulatedClock.h"
#include "platform/loop/EventLoop.h"
#include "platform/loop/WindowMessage.h"
#include "platform/winmsg/RemoteWindow.h"
#include "platform/winmsg/WindowBusName.h"
#include "platform/winmsg/WindowEndpoint.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/QtWait.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::RunQtUntil;
using quorvane::testing::RunQtFor;

using namespace std::chrono_literals;
using platform::EventLoop;
using platform::WindowEndpoint;
using platform::WindowMessage;

// Any wait for something that should happen at once; a real fault never
// ends it.
constexpr auto kGuard = 10s;

// True only on the thread that owns the QApplication.
bool OnGuiThread() { return QThread::currentThread() == qApp->thread(); }

class QtLoopBridgeTest : public ::testing::Test {
 protected:
  // Every test needs a working private bus and a loop of its own before it starts.
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    auto loop = EventLoop::Create();
    ASSERT_TRUE(loop.ok()) << loop.error().message;
    loop_ = std::move(*loop);
  }

  void Bridge() {
    auto bridge = QtLoopBridge::Create(*loop_);
    ASSERT_TRUE(bridge.ok()) << bridge.error().message;
    bridge_ = std::move(*bridge);
  }

  // Gives null if registration fails. If attaching fails, the error is reported but the endpoint
  // is still returned.
  std::unique_ptr<WindowEndpoint> Endpoint(const std::string& className, WindowEndpoint::Handler handler) {
    auto endpoint = WindowEndpoint::Register(className, "Bridge test", std::move(handler));
    EXPECT_TRUE(endpoint.ok()) << endpoint.error().message;
    if (!endpoint.ok()) return nullptr;
    const platform::Status attached = (*endpoint)->AttachTo(*loop_);
    EXPECT_TRUE(attached.ok()) << attached.error().message;
    return std::move(*endpoint);
  }

  quorvane::testing::PrivateBus bus_;
  std::unique_ptr<EventLoop> loop_;
  // Members are destroyed in reverse order, so the bridge goes first while the loop it refers to
  // still exists.
  std::unique_ptr<QtLoopBridge> bridge_;  // goes before the loop
};

TEST_F(QtLoopBridgeTest, MessagesPostedByAnotherProcessArriveOnTheGuiThread) {
  struct Received {
    WindowMessage message;
    bool onGuiThread;
  };
  std::vector<Received> received;
  auto endpoint = Endpoint("Bridge Post Test", [&](const WindowMessage& m) {
    received.push_back({m, OnGuiThread()});
    return std::int64_t{0};
  });
  ASSERT_NE(endpoint, nullptr);
  Bridge();

  // The edge values test the full ranges of the call's "utx" types: uint32, uint64 and int64,
  // including the uint64 maximum and the int64 minimum.
  const WindowMessage posts[] = {
      {1125, 0, 0},
      {0x80CA, std::numeric_limits<std::uint64_t>::max(), -3},
      {platform::kUserMessage + 5, 42, std::numeric_limits<std::int64_t>::min()},
  };
  for (std::size_t i = 0; i < std::size(posts); ++i) {
    const WindowMessage& post = posts[i];
    SCOPED_TRACE(post.message);
    // busctl is the other program: one process per message, each waited
    // for, so that they arrive in this order.
    QProcess busctl;
    busctl.setProcessChannelMode(QProcess::MergedChannels);
    busctl.start("busctl", {QString::fromStdString("--address=" + bus_.address()), "--expect-reply=no", "--", "call",
                            QString::fromStdString(endpoint->busName()), platform::kWindowObjectPath,
                            platform::kWindowInterface, "PostMessage", "utx", QString::number(post.message),
                            QString::number(post.wParam), QString::number(post.lParam)});
    // Qt keeps running while busctl works, so that the bridge can deliver on the GUI thread
    // meanwhile.
    ASSERT_TRUE(RunQtUntil([&] { return busctl.state() == QProcess::NotRunning; }));
    ASSERT_EQ(busctl.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(busctl.exitCode(), 0) << busctl.readAll().toStdString();
    // Each message must arrive before the next process starts, which fixes the order compared
    // below.
    ASSERT_TRUE(RunQtUntil([&] { return received.size() == i + 1; }));
  }

  ASSERT_EQ(received.size(), std::size(posts));
  for (std::size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].message.message, posts[i].message);
    EXPECT_EQ(received[i].message.wParam, posts[i].wParam);
    EXPECT_EQ(received[i].message.lParam, posts[i].lParam);
    EXPECT_TRUE(received[i].onGuiThread);
  }
}

TEST_F(QtLoopBridgeTest, LoopTimersAndPostedWorkRunOnTheGuiThread) {
  // Who tells the bridge that the loop has something new: nobody (it was
  // there when the bridge came), Qt about to block (GUI code outside a
  // dispatch), or the loop's wake-up fd (another thread).
  enum class From { kBeforeBridge, kGuiThreadWhileIdle, kOtherThread };
  struct Case {
    const char* name;
    From from;
  };
  const Case cases[] = {
      {"set before the bridge", From::kBeforeBridge},
      {"set by a Qt slot while the bridge idles", From::kGuiThreadWhileIdle},
      {"set from another thread", From::kOtherThread},
  };
  // Each case gets its own timer id, so that a timer from an earlier case cannot be confused with
  // this one.
  std::uint64_t nextId = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int periodicFires = 0;
    bool oneShotFired = false;
    bool postedRan = false;
    bool allOnGuiThread = true;
    const std::uint64_t id = nextId++;
    // Sets a 15 ms periodic timer, a one-shot timer at 30 ms, and, except in the idle case, a
    // posted task.
    auto setTimers = [&] {
      loop_->SetTimer(id, 15ms, [&] {
        ++periodicFires;
        allOnGuiThread = allOnGuiThread && OnGuiThread();
      });
      loop_->PostAfter(30ms, [&] {
        oneShotFired = true;
        allOnGuiThread = allOnGuiThread && OnGuiThread();
      });
      // Posting wakes the loop's fd, which would hide a missed timer.
      if (c.from == From::kGuiThreadWhileIdle) {
        postedRan = true;
        return;
      }
      loop_->Post([&] {
        postedRan = true;
        allOnGuiThread = allOnGuiThread && OnGuiThread();
      });
    };

    switch (c.from) {
      case From::kBeforeBridge:
        // In the first case there is no bridge yet; the reset ensures that the timers exist before
        // the bridge is created.
        bridge_.reset();
        setTimers();
        Bridge();
        break;
      case From::kGuiThreadWhileIdle:
        // The bridge from an earlier case is reused if one exists.
        if (!bridge_) Bridge();
        // Let the bridge settle with nothing due, so that only Qt's
        // about-to-block can make it see the new timers.
        RunQtFor(20ms);
        // Runs on the GUI thread from Qt's own loop, outside any dispatch by the bridge.
        QTimer::singleShot(0, setTimers);
        break;
      case From::kOtherThread: {
        if (!bridge_) Bridge();
        RunQtFor(20ms);
        // The thread is joined before Qt runs again, so only the loop's wake-up fd can tell the
        // bridge.
        std::thread other(setTimers);
        other.join();
        break;
      }
    }

    // Three fires show that the periodic timer rearms, not just that it fired once.
    EXPECT_TRUE(RunQtUntil([&] { return periodicFires >= 3 && oneShotFired && postedRan; }))
        << "periodic " << periodicFires << ", one-shot " << oneShotFired << ", posted " << postedRan;
    EXPECT_TRUE(allOnGuiThread);
    // True only if the periodic timer was still set. Killing it also keeps it from firing in the
    // next case.
    EXPECT_TRUE(loop_->KillTimer(id));
  }
}

// With a 1 h period, advancing 3 h 30 min makes the timer due at 1 h, 2 h and 3 h, which gives
// three fires, each expected on the GUI thread.
TEST_F(QtLoopBridgeTest, SimulatedTimeAdvancedElsewhereRunsDueTimersOnTheGuiThread) {
  platform::SimulatedClock clock;
  auto loop = EventLoop::Create(clock);
  ASSERT_TRUE(loop.ok()) << loop.error().message;
  std::vector<bool> firesOnGuiThread;
  (*loop)->SetTimer(7, 1h, [&] { firesOnGuiThread.push_back(OnGuiThread()); });
  {
    auto bridge = QtLoopBridge::Create(**loop);
    ASSERT_TRUE(bridge.ok()) << bridge.error().message;

    // Advance returns once the GUI thread has run what each hour made due.
    std::atomic<bool> advanced{false};
    std::thread advancer([&] {
      clock.Advance(3h + 30min);
      advanced = true;
    });
    // Qt must run before the join: Advance waits for the GUI thread, so joining first would never
    // return.
    const bool done = RunQtUntil([&] { return advanced.load(); });
    advancer.join();
    ASSERT_TRUE(done);
  }
  EXPECT_EQ(firesOnGuiThread, (std::vector<bool>{true, true, true}));
}

// The handler blocks in a modal dialog, and a loop timer closes it from inside that dialog's event
// loop. The sender must receive 21 * 2 + 100 = 142, and only after the handler has returned.
TEST_F(QtLoopBridgeTest, SentMessageIsAnsweredWhenAHandlerWithAModalDialogReturns) {
  std::atomic<bool> handlerReturned{false};
  bool handlerOnGuiThread = false;
  bool loopTimerRanInDialog = false;
  bool dialogAccepted = false;
  auto endpoint = Endpoint("Bridge Send Test", [&](const WindowMessage& m) {
    handlerOnGuiThread = OnGuiThread();
    QDialog dialog;
    dialog.setWindowTitle("Bridge test");
    // A loop timer firing inside the dialog's own event loop closes it:
    // the bridge keeps serving the loop while the handler waits.
    loop_->PostAfter(20ms, [&, shown = QPointer<QDialog>(&dialog)] {
      // The QPointer is null once the dialog is destroyed, so a late timer does nothing.
      if (!shown) return;  // too late: the dialog is gone
      loopTimerRanInDialog = shown->isVisible();
      QTimer::singleShot(0, shown, &QDialog::accept);
    });
    // The guard rejects the dialog if the loop timer never runs, which leaves dialogAccepted false
    // instead of hanging.
    QTimer::singleShot(kGuard, &dialog, &QDialog::reject);
    dialogAccepted = dialog.exec() == QDialog::Accepted;
    handlerReturned = true;
    return static_cast<std::int64_t>(m.wParam) * 2 + m.lParam;
  });
  ASSERT_NE(endpoint, nullptr);
  Bridge();

  // The sender is another connection on a thread of its own, so that this
  // thread keeps running Qt while the sender waits.
  std::atomic<bool> senderDone{false};
  std::optional<platform::Result<std::int64_t>> answer;
  bool answeredAfterHandler = false;
  // The sender looks up the window by class name over its own connection. It reads handlerReturned
  // right after Send returns, to show that the reply came after the handler.
  std::thread sender([&] {
    auto windowBus = platform::WindowBus::OpenSession();
    if (windowBus.ok()) {
      auto window = (*windowBus)->Find("Bridge Send Test");
      if (window.ok() && *window) {
        answer = (*windowBus)->Send(**window, WindowMessage{platform::kUserMessage + 1, 21, 100}, kGuard);
        answeredAfterHandler = handlerReturned.load();
      }
    }
    senderDone = true;
  });
  // Qt keeps running until the sender finishes, because the handler can only run on this thread.
  const bool done = RunQtUntil([&] { return senderDone.load(); });
  sender.join();
  ASSERT_TRUE(done);

  ASSERT_TRUE(answer.has_value()) << "the sender did not find the window";
  ASSERT_TRUE(answer->ok()) << answer->error().message;
  EXPECT_EQ(**answer, 142);
  EXPECT_TRUE(answeredAfterHandler);
  EXPECT_TRUE(handlerOnGuiThread);
  EXPECT_TRUE(loopTimerRanInDialog);
  EXPECT_TRUE(dialogAccepted);
}

// Once the bridge is gone, Qt running for 50 ms must run neither the 10 ms timer nor the posted
// work. Both stay queued, and RunUntilIdle then runs them.
TEST_F(QtLoopBridgeTest, DestroyingTheBridgeStopsServingTheLoop) {
  struct Case {
    const char* name;
    bool fromLoopCallback;
  };
  const Case cases[] = {{"by its owner", false}, {"inside a loop callback", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge();
    bool timerFired = false;
    loop_->PostAfter(10ms, [&] { timerFired = true; });
    if (c.fromLoopCallback) {
      // The bridge is destroyed in the middle of its own dispatch of a loop callback.
      loop_->Post([&] { bridge_.reset(); });
      ASSERT_TRUE(RunQtUntil([&] { return bridge_ == nullptr; }));
    } else {
      bridge_.reset();
    }

    bool postedRan = false;
    loop_->Post([&] { postedRan = true; });
    RunQtFor(50ms);
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(postedRan);
    // Still queued in the loop, for whoever drives it next.
    loop_->RunUntilIdle();
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(postedRan);
  }
}

// A quit of the bridged loop, from its own work or another thread, ends
// the program's Qt loop with its code; nothing spins meanwhile.
TEST_F(QtLoopBridgeTest, AQuitOfTheLoopEndsTheQtLoopWithItsCode) {
  // A Quit made before exec() starts must still end it with code 5, and so must a Quit from loop
  // work with code 7. Afterwards, no quit request may remain in the loop.
  Bridge();
  // If the Qt loop is never ended, this ends it with -1, a value no case expects.
  QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(-1); });  // a safety net only
  std::thread other([this] { loop_->Quit(5); });
  other.join();
  EXPECT_EQ(QCoreApplication::exec(), 5);
  loop_->Post([this] { loop_->Quit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  EXPECT_FALSE(loop_->TakeQuitRequest().has_value());
}

// The loop is created on a thread that then ends. While the bridge lives, the bridging thread
// counts as the loop's thread and a separate probe thread does not; after the bridge is destroyed,
// neither does.
TEST_F(QtLoopBridgeTest, TheBridgingThreadIsTheLoopsThreadWhileTheBridgeLives) {
  std::unique_ptr<EventLoop> foreign;
  std::thread creator([&] {
    auto loop = EventLoop::Create();
    if (loop.ok()) foreign = std::move(*loop);
  });
  creator.join();
  ASSERT_NE(foreign, nullptr);
  auto onOtherThread = [&] {
    bool result = true;
    std::thread probe([&] { result = foreign->IsLoopThread(); });
    probe.join();
    return result;
  };

  EXPECT_FALSE(foreign->IsLoopThread());
  {
    auto bridge = QtLoopBridge::Create(*foreign);
    ASSERT_TRUE(bridge.ok()) << bridge.error().message;
    EXPECT_TRUE(foreign->IsLoopThread());
    EXPECT_FALSE(onOtherThread());
  }
  EXPECT_FALSE(foreign->IsLoopThread());
}

// A plain std::thread runs no Qt event loop, so Create must fail there with an error naming the Qt
// event loop. The optional shows whether the thread ran at all.
TEST_F(QtLoopBridgeTest, RefusesAThreadWithoutAQtEventLoop) {
  std::optional<bool> created;
  std::string error;
  std::thread plain([&] {
    auto bridge = QtLoopBridge::Create(*loop_);
    created = bridge.ok();
    if (!bridge.ok()) error = bridge.error().message;
  });
  plain.join();
  ASSERT_TRUE(created.has_value());
  EXPECT_FALSE(*created);
  EXPECT_NE(error.find("Qt event loop"), std::string::npos) << error;
}

}  // namespace
}  // namespace quorvane::ui

// GoogleTest removes its own flags first. The QApplication must exist before any test runs,
// because the bridge, the dialogs and the timers all use it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Headless unless the caller chose a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
