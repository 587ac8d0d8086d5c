/*
 * Checks LoopAttachment, which ties an sd-bus connection to an EventLoop. It watches the bus fd,
 * arms a timer for sd-bus's due time and queues passes that run the supplied callback. Each test
 * starts a private bus, then SetUp creates the loop and a server connection. Attach connects them
 * with a callback that counts passes in passes_ and drains the bus with ProcessUntilIdle. The
 * cases cover answering a call, a timeout with a silent socket, detaching, a pass destroying its
 * own attachment, and a lost connection.
 */
#include "platform/winmsg/LoopAttachment.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/loop/EventLoop.h"
#include "platform/winmsg/SdBus.h"
#include "tests/support/PrivateBus.h"

namespace quorvane::platform::sdbus {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kPath[] = "/quorvane/test";
constexpr char kInterface[] = "Quorvane.Test";
// Any wait for something that should happen at once; a real fault never
// ends it.
constexpr auto kGuard = seconds(10);
// The exit code a run returns when the guard, not the test, ended the loop.
constexpr int kGuardExit = 99;

// Empty when the call fails or yields no name.
std::string UniqueName(sd_bus* bus) {
  const char* name = nullptr;
  return sd_bus_get_unique_name(bus, &name) >= 0 && name != nullptr ? name : "";
}

// Waits (in real time) until `fd` reports something.
bool WaitReadable(int fd) {
  pollfd poller{fd, POLLIN, 0};
  return ::poll(&poller, 1, static_cast<int>(milliseconds(kGuard).count())) == 1;
}

class LoopAttachmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    auto loop = EventLoop::Create();
    ASSERT_TRUE(loop.ok());
    loop_ = std::move(*loop);
    auto server = OpenSessionBus();
    ASSERT_TRUE(server.ok()) << server.error().message;
    server_ = std::move(*server);
  }

  void Attach(LoopAttachment::LostHandler onLost = {}) {
    auto attachment = LoopAttachment::Attach(
        server_.get(), *loop_,
        [this] {
          ++passes_;
          return ProcessUntilIdle(server_.get());
        },
        std::move(onLost));
    ASSERT_TRUE(attachment.ok()) << attachment.error().message;
    attachment_ = std::move(*attachment);
  }

  // Runs the loop until something quits it; a stuck test quits with kGuardExit.
  int RunGuarded() {
    // After kGuard the loop quits with kGuardExit, so a hang fails the check instead of blocking;
    // a failed Run gives -1.
    loop_->PostAfter(milliseconds(kGuard), [this] { loop_->Quit(kGuardExit); });
    auto code = loop_->Run();
    return code.ok() ? *code : -1;
  }

  // A call to the server that nobody answers but the loop's passes.
  static int Answer(sd_bus_message* call, void* userdata, sd_bus_error*) {
    // userdata is the test's answered counter, raised before the pong reply is sent.
    ++*static_cast<int*>(userdata);
    return sd_bus_reply_method_return(call, "s", "pong");
  }

  quorvane::testing::PrivateBus bus_;
  std::unique_ptr<EventLoop> loop_;
  BusPtr server_;
  std::unique_ptr<LoopAttachment> attachment_;
  int passes_ = 0;
};

TEST_F(LoopAttachmentTest, AMessageThatArrivesIsProcessedAndAnswered) {
  int answered = 0;
  sd_bus_slot* rawSlot = nullptr;
  ASSERT_GE(sd_bus_add_object(server_.get(), &rawSlot, kPath, &Answer, &answered), 0);
  SlotPtr slot(rawSlot);
  Attach();
  const std::string server = UniqueName(server_.get());

  std::string reply;
  // The caller uses its own connection and blocks for the reply, which comes only if the attached
  // loop processes the server socket. It then quits the loop, so exit 0 means the guard never
  // fired.
  std::thread caller([&] {
    auto bus = OpenSessionBus();
    if (bus.ok()) {
      BusError error;
      sd_bus_message* raw = nullptr;
      if (sd_bus_call_method(bus->get(), server.c_str(), kPath, kInterface, "Ping", error.get(), &raw, "") >= 0) {
        MessagePtr answer(raw);
        const char* text = nullptr;
        if (sd_bus_message_read(answer.get(), "s", &text) >= 0 && text != nullptr) reply = text;
      }
    }
    loop_->Quit(0);
  });
  const int exit = RunGuarded();
  caller.join();
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(reply, "pong");
  EXPECT_EQ(answered, 1);
  EXPECT_GE(passes_, 1);
  EXPECT_TRUE(attachment_->active());
}

TEST_F(LoopAttachmentTest, ACallsTimeoutFiresWithNothingOnTheSocket) {
  Attach();
  // A peer that never reads: only sd-bus's own timeout ends the call.
  auto silent = OpenSessionBus();
  ASSERT_TRUE(silent.ok());
  const std::string peer = UniqueName(silent->get());
  sd_bus_message* rawCall = nullptr;
  // The call goes to a connection nobody processes, so no reply can come.
  ASSERT_GE(sd_bus_message_new_method_call(server_.get(), &rawCall, peer.c_str(), kPath, kInterface, "Never"), 0);
  MessagePtr call(rawCall);

  struct Outcome {
    EventLoop* loop;
    std::string error;
  } outcome{loop_.get(), ""};
  const auto onReply = [](sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* out = static_cast<Outcome*>(userdata);
    const sd_bus_error* error = sd_bus_message_get_error(m);
    out->error = error != nullptr && error->name != nullptr ? error->name : "(an answer)";
    out->loop->Quit(0);
    return 0;
  };
  constexpr auto kTimeout = milliseconds(300);
  sd_bus_slot* rawSlot = nullptr;
  // The timeout is in microseconds: 300 ms times 1000 gives 300000.
  ASSERT_GE(sd_bus_call_async(server_.get(), &rawSlot, call.get(), onReply, &outcome,
                              static_cast<std::uint64_t>(kTimeout.count()) * 1000u),
            0);
  SlotPtr slot(rawSlot);
  attachment_->Rearm();  // after output: the call now has a due time

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunGuarded(), 0);
  // At least 300 ms passed and the error is NO_REPLY, so the sd-bus timeout, not traffic, ended
  // the loop.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kTimeout);
  EXPECT_EQ(outcome.error, SD_BUS_ERROR_NO_REPLY);
}

TEST_F(LoopAttachmentTest, DetachingStopsTheWatchTheTimerAndQueuedPasses) {
  int answered = 0;
  sd_bus_slot* rawObject = nullptr;
  ASSERT_GE(sd_bus_add_object(server_.get(), &rawObject, kPath, &Answer, &answered), 0);
  SlotPtr object(rawObject);
  Attach();  // queues a first pass
  auto other = OpenSessionBus();
  ASSERT_TRUE(other.ok());
  // An unanswered call gives sd-bus a due time, so the loop has a timer.
  sd_bus_message* rawCall = nullptr;
  ASSERT_GE(sd_bus_message_new_method_call(server_.get(), &rawCall, UniqueName(other->get()).c_str(), kPath,
                                           kInterface, "Never"),
            0);
  MessagePtr call(rawCall);
  sd_bus_slot* rawPending = nullptr;
  // 60 000 000 microseconds is 60 s, long past the test's end, yet enough to give sd-bus a due
  // time.
  ASSERT_GE(sd_bus_call_async(server_.get(), &rawPending, call.get(), nullptr, nullptr, 60'000'000u), 0);
  SlotPtr pending(rawPending);
  attachment_->Rearm();
  attachment_->ProcessSoon();

  // Destroyed while a pass is queued and the timer is armed.
  attachment_.reset();
  loop_->RunUntilIdle();  // the queued passes find nobody
  EXPECT_EQ(loop_->NextTimeout(), std::nullopt) << "the due-time timer outlived the attachment";

  // A call that arrives now stays unread: nothing watches the fd.
  const std::string server = UniqueName(server_.get());
  ASSERT_GE(sd_bus_call_method_async(other->get(), nullptr, server.c_str(), kPath, kInterface, "Ping", nullptr,
                                     nullptr, ""),
            0);
  ASSERT_GE(sd_bus_flush(other->get()), 0);
  // Data is waiting on the server fd, so only the missing watch keeps it unread.
  ASSERT_TRUE(WaitReadable(sd_bus_get_fd(server_.get())));
  EXPECT_EQ(loop_->RunUntilIdle(), 0);
  EXPECT_EQ(passes_, 0);
  EXPECT_EQ(answered, 0);
}

TEST_F(LoopAttachmentTest, APassMayDestroyItsAttachment) {
  auto attachment = LoopAttachment::Attach(server_.get(), *loop_, [this] {
    ++passes_;
    // Resetting attachment_ destroys the attachment from inside its own pass; the pass still
    // finishes and no timer remains.
    attachment_.reset();
    return ProcessUntilIdle(server_.get());
  });
  ASSERT_TRUE(attachment.ok());
  attachment_ = std::move(*attachment);
  attachment_->ProcessSoon();  // already queued by Attach: runs once
  loop_->RunUntilIdle();
  EXPECT_EQ(passes_, 1);
  EXPECT_EQ(attachment_, nullptr);
  EXPECT_EQ(loop_->NextTimeout(), std::nullopt);
}

TEST_F(LoopAttachmentTest, ALostConnectionIsReportedOnceAndStopsThePasses) {
  int lost = 0;
  std::string reason;
  Attach([&](const Error& error) {
    ++lost;
    reason = error.message;
  });
  // Settles the first queued pass so passesBefore is a fixed baseline.
  loop_->RunUntilIdle();
  const int passesBefore = passes_;
  // Stopping the bus hangs up the server connection, which makes its fd readable.
  bus_.Stop();
  ASSERT_TRUE(WaitReadable(sd_bus_get_fd(server_.get())));
  loop_->RunUntilIdle();
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(attachment_->active());
  const int passesAfter = passes_;
  // At least one pass ran and noticed the loss.
  EXPECT_GT(passesAfter, passesBefore);
  // A hung-up fd stays ready; a watch left behind would run pass after pass.
  attachment_->ProcessSoon();
  attachment_->Rearm();
  EXPECT_EQ(loop_->RunUntilIdle(), 0);
  // Neither ProcessSoon nor Rearm brings back a pass once the connection is lost.
  EXPECT_EQ(passes_, passesAfter);
}

}  // namespace
}  // namespace quorvane::platform::sdbus
