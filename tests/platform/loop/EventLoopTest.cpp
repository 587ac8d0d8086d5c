/*
 * Tests the event loop's posting across threads, repeating timers keyed by id or by owner and id,
 * one-shot delayed posts, fd watches, quit requests, and its use inside a host loop through Fd,
 * NextTimeout, Dispatch and thread binding. Most timer tests run on a SimulatedClock: as the
 * expectations show, Advance alone makes due work run, and Journal stamps each entry with the
 * simulated milliseconds since it was made, so expected lists are exact. ClockThread runs a body
 * on a thread the simulated clock also steps, so threads that sleep on the clock interleave with
 * the loop at exact instants.
 */
#include "platform/loop/EventLoop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"

namespace quorvane::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::unique_ptr<EventLoop> MakeLoop(Clock& clock) {
  auto loop = EventLoop::Create(clock);
  EXPECT_TRUE(loop.ok()) << loop.error().message;
  return std::move(*loop);
}

// What ran, stamped with milliseconds of simulated time since the start.
class Journal {
 public:
  // The start is taken when the journal is made, right after the loop in each test, so stamps
  // count from there.
  explicit Journal(Clock& clock) : clock_(clock), start_(clock.Mono()) {}
  void Add(const std::string& what) {
    // Locked because entries come from the loop and from clock threads.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(what + "@" + std::to_string(Elapsed()));
  }
  std::int64_t Elapsed() const {
    return std::chrono::duration_cast<milliseconds>(clock_.Mono() - start_).count();
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empties the journal, so each check sees only what ran since the previous Take.
    return std::exchange(entries_, {});
  }

 private:
  Clock& clock_;
  const MonoTime start_;
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

using Entries = std::vector<std::string>;

// A loop that another loop drives has no Run to end: the request waits
// for its host, and does not make the loop look busy meanwhile.
TEST(EventLoopTest, AQuitWithoutRunWaitsForTheHost) {
  auto loop = EventLoop::Create().value();
  loop->Quit(4);
  // Dispatch leaves the request in place, and TakeQuitRequest then hands it out once.
  loop->Dispatch();  // the host looks once
  EXPECT_FALSE(loop->NextTimeout().has_value());
  EXPECT_EQ(loop->TakeQuitRequest(), 4);
  EXPECT_FALSE(loop->TakeQuitRequest().has_value());
  loop->Post([&] { loop->Quit(9); });
  // A quit posted while Run is active ends Run with its code and leaves no request behind.
  EXPECT_EQ(loop->Run().value(), 9);
  EXPECT_FALSE(loop->TakeQuitRequest().has_value());
}

TEST(EventLoopTest, PostsFromManyThreadsArriveInEachThreadsOrder) {
  auto loop = MakeLoop(RealClock());
  constexpr int kThreads = 4;
  constexpr int kPosts = 500;
  std::vector<std::vector<int>> seen(kThreads);
  int total = 0;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        // The callbacks run on the thread calling Run, so seen and total are changed by one
        // thread; the last of the 2000 posts quits with 7.
        loop->Post([&, t, i] {
          seen[t].push_back(i);
          if (++total == kThreads * kPosts) loop->Quit(7);
        });
      }
    });
  }
  // Run starts while the posters may still be posting.
  auto code = loop->Run();
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 7);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
    // Only each thread's own order is checked; how the threads' posts interleave is not.
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(EventLoopTest, TimersFireInDueOrderAsTheSimulatedClockAdvances) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  loop->SetTimer(1, milliseconds(500), [&] { journal.Add("a"); });
  loop->SetTimer(2, milliseconds(300), [&] { journal.Add("b"); });
  loop->PostAfter(milliseconds(450), [&] { journal.Add("once"); });

  clock.Advance(milliseconds(1000));
  // b fires at 300, 600 and 900, a at 500 and 1000, and the one-shot post once at 450.
  EXPECT_EQ(journal.Take(), (Entries{"b@300", "once@450", "a@500", "b@600", "b@900", "a@1000"}));

  // Setting an existing id replaces it and restarts its interval.
  loop->SetTimer(1, milliseconds(250), [&] { journal.Add("a2"); });
  EXPECT_TRUE(loop->KillTimer(2));
  // A second KillTimer of the same id reports that nothing was there.
  EXPECT_FALSE(loop->KillTimer(2));
  clock.Advance(milliseconds(600));
  EXPECT_EQ(journal.Take(), (Entries{"a2@1250", "a2@1500"}));
}

TEST(EventLoopTest, TimersDueTogetherFireInTheOrderTheyWereSet) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  loop->SetTimer(9, milliseconds(100), [&] { journal.Add("first"); });
  loop->SetTimer(3, milliseconds(100), [&] { journal.Add("second"); });
  // Owner 42 with id 9 is a separate timer from plain id 9, and KillTimers(42) removes only owner
  // 42's.
  loop->SetTimer(EventLoop::TimerKey{42, 9}, milliseconds(100), [&] { journal.Add("other owner"); });
  clock.Advance(milliseconds(100));
  // All three are due at 100 and fire in the order set, not by id.
  EXPECT_EQ(journal.Take(), (Entries{"first@100", "second@100", "other owner@100"}));
  loop->KillTimers(42);
  clock.Advance(milliseconds(100));
  EXPECT_EQ(journal.Take(), (Entries{"first@200", "second@200"}));
}

TEST(EventLoopTest, TimerCallbacksMayKillOrReplaceTimers) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  int ticks = 0;
  loop->SetTimer(1, milliseconds(100), [&] {
    journal.Add("tick");
    if (++ticks == 2) loop->KillTimer(1);
  });
  loop->SetTimer(2, milliseconds(100), [&] {
    journal.Add("replace");
    // A timer replaced from its own callback starts the new interval then: 100 + 1000 gives 1100,
    // and the next at 2100 lies past the 2 s advanced.
    loop->SetTimer(2, milliseconds(1000), [&] { journal.Add("replaced"); });
  });
  clock.Advance(seconds(2));
  EXPECT_EQ(journal.Take(), (Entries{"tick@100", "replace@100", "tick@200", "replaced@1100"}));
}

TEST(EventLoopTest, ALoopThatFellBehindFiresOnceAndSkipsMissedPeriods) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  loop->SetTimer(1, milliseconds(100), [&] { journal.Add("t"); });
  // A handler that blocks the loop for a second.
  loop->PostAfter(milliseconds(50), [&] { clock.SleepFor(seconds(1)); });
  clock.Advance(milliseconds(1200));
  EXPECT_EQ(journal.Take(), (Entries{"t@1050", "t@1100", "t@1200"}));
}

TEST(EventLoopTest, WorkPostedByAWaitingThreadIsHandledAtTheInstantItWasPosted) {
  // The shape of the service: a monitor thread waits on the clock and
  // posts to the window's loop, which the test drives.
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  // The monitor posts at 30, 60 and 90 s and the timer is due at 45 and 90 s; each post is handled
  // at its own instant, and at 90 s the post runs before the timer.
  ClockThread monitor(clock, [&] {
    for (int i = 0; i < 3; ++i) {
      clock.SleepFor(seconds(30));
      loop->Post([&, i] { journal.Add("handled " + std::to_string(i)); });
    }
  });
  loop->SetTimer(1, seconds(45), [&] { journal.Add("timer"); });
  clock.Advance(seconds(100));
  monitor.Join();
  EXPECT_EQ(journal.Take(),
            (Entries{"handled 0@30000", "timer@45000", "handled 1@60000", "handled 2@90000", "timer@90000"}));
}

TEST(EventLoopTest, ALoopRunningOnItsOwnThreadKeepsStepWithTheClock) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  loop->SetTimer(1, milliseconds(250), [&] { journal.Add("tick"); });
  // The loop waits on the simulated clock from its clock thread, so Advance steps it in time.
  ClockThread runner(clock, [&] { ASSERT_TRUE(loop->Run().ok()); });
  clock.Advance(milliseconds(1000));
  EXPECT_EQ(journal.Take(), (Entries{"tick@250", "tick@500", "tick@750", "tick@1000"}));
  loop->Post([&] { journal.Add("posted"); });
  // RunDue lets the loop handle the post without moving time, so it is stamped 1000.
  clock.RunDue();
  EXPECT_EQ(journal.Take(), (Entries{"posted@1000"}));
  loop->Quit();
  runner.Join();
}

TEST(EventLoopTest, AHandlerThatSleepsOnTheClockLetsOtherThreadsRunButNotItsOwnLoop) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  ClockThread worker(clock, [&] {
    clock.SleepFor(milliseconds(500));
    journal.Add("worker");
  });
  loop->PostAfter(milliseconds(100), [&] {
    journal.Add("sleep");
    // While this handler sleeps from 100 to 1100 the worker still runs at 500, but the loop's own
    // post due at 300 waits until the handler returns.
    clock.SleepFor(seconds(1));
    journal.Add("woke");
  });
  loop->PostAfter(milliseconds(300), [&] { journal.Add("late"); });
  clock.Advance(seconds(2));
  worker.Join();
  EXPECT_EQ(journal.Take(), (Entries{"sleep@100", "worker@500", "woke@1100", "late@1100"}));
}

TEST(EventLoopTest, FdWatchReportsReadinessAndHangUp) {
  auto loop = MakeLoop(RealClock());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<short> events;
  std::string data;
  EventLoop::WatchId id = 0;
  // id is read inside the callback, which runs only in RunUntilIdle after id is set below; a
  // 0-byte read means the write end is closed.
  auto watch = loop->WatchFd(fds[0], POLLIN, [&](short revents) {
    events.push_back(revents);
    char buffer[16];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) data.append(buffer, static_cast<std::size_t>(n));
    if (n == 0) loop->RemoveWatch(id);  // the writer is gone: stop watching
  });
  ASSERT_TRUE(watch.ok()) << watch.error().message;
  id = *watch;
  // The counts here match the callbacks run: none before any data, one after each event below.
  EXPECT_EQ(loop->RunUntilIdle(), 0);

  ASSERT_EQ(::write(fds[1], "abc", 3), 3);
  EXPECT_EQ(loop->RunUntilIdle(), 1);
  EXPECT_EQ(data, "abc");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0] & POLLIN);

  ::close(fds[1]);
  EXPECT_EQ(loop->RunUntilIdle(), 1);
  ASSERT_EQ(events.size(), 2u);
  // Closing the write end reports a hang-up, and the callback's 0-byte read removes the watch.
  EXPECT_TRUE(events.back() & POLLHUP);
  EXPECT_FALSE(loop->ChangeWatch(id, POLLIN).ok());  // removed by its callback

  // The same fd twice is refused, not silently merged.
  auto first = loop->WatchFd(fds[0], POLLIN, [](short) {});
  auto second = loop->WatchFd(fds[0], POLLIN, [](short) {});
  EXPECT_TRUE(first.ok());
  EXPECT_FALSE(second.ok());
  loop->RemoveWatch(*first);
  ::close(fds[0]);
}

// A host loop of its own (as a GUI toolkit's) that knows the event loop
// only by its fd and timeout.
void RunHostLoop(EventLoop& loop, const std::atomic<bool>& stop) {
  // stop is checked after Dispatch because it is set by a posted callback that Dispatch runs.
  loop.BindToCurrentThread();
  for (;;) {
    loop.Dispatch();
    if (stop) break;
    const auto timeout = loop.NextTimeout();
    pollfd poller{loop.Fd(), POLLIN, 0};
    // With nothing scheduled the host waits in poll with no timeout until the loop's fd wakes it.
    const int ms = timeout ? static_cast<int>(timeout->count()) : -1;
    ::poll(&poller, 1, ms);
  }
  loop.Unbind();
}

TEST(EventLoopTest, RunsInsideAHostLoopOnTheRealClock) {
  auto loop = MakeLoop(RealClock());
  EXPECT_EQ(loop->NextTimeout(), std::nullopt);
  loop->SetTimer(1, seconds(30), [] {});
  const auto timeout = loop->NextTimeout();
  ASSERT_TRUE(timeout.has_value());
  // Some real time has passed since SetTimer, so the timeout is a little under 30 s.
  EXPECT_GT(*timeout, seconds(29));
  EXPECT_LE(*timeout, seconds(30));
  loop->KillTimer(1);
  loop->Post([] {});
  // A pending post makes the timeout zero so a host dispatches at once; it is drained before the
  // host thread starts.
  EXPECT_EQ(loop->NextTimeout(), milliseconds(0));
  loop->RunUntilIdle();

  std::atomic<bool> stop{false};
  std::atomic<int> fired{0};
  std::thread host([&] { RunHostLoop(*loop, stop); });
  // A post from another thread wakes the host's poll; so does a due timer.
  std::mutex mutex;
  std::condition_variable cv;
  // With no timers left the host may be polling with no timeout, so this post must wake it; the 1
  // ms timer it sets wakes poll by timeout and kills itself so it fires once.
  loop->Post([&] {
    loop->SetTimer(5, milliseconds(1), [&] {
      loop->KillTimer(5);
      std::lock_guard<std::mutex> lock(mutex);
      fired = 1;
      cv.notify_all();
    });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Waits at most 10 s rather than hanging if the timer never fires.
    ASSERT_TRUE(cv.wait_for(lock, seconds(10), [&] { return fired.load() == 1; }));
  }
  loop->Post([&] { stop = true; });
  host.join();
}

TEST(EventLoopTest, RunsInsideAHostLoopOnTheSimulatedClock) {
  SimulatedClock clock;
  auto loop = MakeLoop(clock);
  Journal journal(clock);
  std::atomic<bool> stop{false};
  loop->SetTimer(1, seconds(10), [&] { journal.Add("tick"); });
  EXPECT_EQ(loop->NextTimeout(), std::nullopt);  // only Advance brings it closer
  ClockThread host(clock, [&] { RunHostLoop(*loop, stop); });
  clock.Advance(seconds(25));
  // The host's poll has no timeout on the simulated clock, yet the ticks come exactly as Advance
  // reaches 10 and 20 s.
  EXPECT_EQ(journal.Take(), (Entries{"tick@10000", "tick@20000"}));
  loop->Post([&] { stop = true; });
  host.Join();
}

}  // namespace
}  // namespace quorvane::platform
