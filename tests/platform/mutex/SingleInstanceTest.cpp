/*
 * Tests the single-instance guard, in which InstanceRules built from a command line give a mutex
 * name and an optional wait, and SingleInstance::Claim applies them. Each fixture test points
 * QUORVANE_LOCK_DIR at a fresh temporary folder, so no lock outlives its test. In the tests that
 * wait, Starter runs the second claim on a ClockThread over a SimulatedClock. The test then moves
 * the clock to just short of the wait or past it, collects the outcome and checks what
 * DebugCapture recorded. A forked child plays an instance that exits while it still holds the
 * lock.
 */
#include "platform/mutex/SingleInstance.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/debug/DebugOutput.h"
#include "tests/support/TempDir.h"

namespace quorvane::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class SingleInstanceTest : public ::testing::Test {
 protected:
  // The third argument 1 overwrites any value already set, so the lock folder is always this
  // test's own.
  void SetUp() override { ::setenv("QUORVANE_LOCK_DIR", (folder_.path() + "/locks").c_str(), 1); }
  // Unsetting keeps the non-fixture tests and later tests off a folder that TempDir removes.
  void TearDown() override { ::unsetenv("QUORVANE_LOCK_DIR"); }

  quorvane::testing::TempDir folder_;
};

// A second instance that claims on its own thread while the test moves
// the simulated clock.
class Starter {
 public:
  // The thread stores the claimed instance only on success and sets done_ either way. The
  // constructor blocks until the clock reports one waiter, so the test's first Advance happens
  // only after the claim is already waiting.
  Starter(SimulatedClock& clock, InstanceRules rules)
      : clock_(clock), thread_(clock, [this, rules] {
          auto claimed = SingleInstance::Claim(rules, clock_);
          if (claimed) outcome_.emplace(std::move(*claimed));
          done_ = true;
        }) {
    // EXPECT rather than ASSERT, because an ASSERT cannot stop a constructor.
    EXPECT_TRUE(clock_.WaitForWaiters(1)) << "the second instance did not start waiting";
  }
  // This reads the atomic flag without joining, so the test can check mid-wait that the claim has
  // not returned yet.
  bool Done() const { return done_; }
  // Joining first makes outcome_ final before it is read.
  SingleInstance& Outcome() {
    thread_.Join();
    EXPECT_TRUE(outcome_.has_value());
    return *outcome_;
  }

 private:
  SimulatedClock& clock_;
  std::optional<SingleInstance> outcome_;
  std::atomic<bool> done_{false};
  // The thread is declared last, so clock_, outcome_ and done_ are all built before the lambda can
  // run.
  ClockThread thread_;
};

// Only the exact text "//restart" turns the one-second wait into 100000 ms. A trailing space,
// upper case, a single slash or any leading text all fall back to 1000 ms. The Keywise rules carry
// no wait at all.
TEST(InstanceRulesTest, OnlyTheWholeRestartCommandLineLengthensTheSchedulersWait) {
  const struct {
    const char* commandLine;
    milliseconds wait;
  } cases[] = {
      {"", milliseconds(1000)},          {"//restart", milliseconds(100000)}, {"//restart ", milliseconds(1000)},
      {"//RESTART", milliseconds(1000)}, {"/restart", milliseconds(1000)},    {"x //restart", milliseconds(1000)},
  };
  for (const auto& c : cases) {
    const InstanceRules rules = SchedulerInstanceRules(c.commandLine);
    EXPECT_EQ(rules.mutexName, "Global\\TeskIrSchedulerMutex");
    EXPECT_EQ(rules.waitForPrevious, c.wait) << '"' << c.commandLine << '"';
  }
  EXPECT_EQ(KeywiseInstanceRules().mutexName, "Global\\QuorvaneMutex");
  EXPECT_EQ(KeywiseInstanceRules().waitForPrevious, std::nullopt);
}

// A Keywise claim never waits. The second claim reports at once that the mutex existed, owns
// nothing, and still keeps its handle.
TEST_F(SingleInstanceTest, KeywiseSeesARunningInstanceAtOnceAndKeepsItsHandle) {
  auto first = SingleInstance::Claim(KeywiseInstanceRules());
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_TRUE(first->IsFirst());
  ASSERT_NE(first->mutex(), nullptr);
  EXPECT_TRUE(first->mutex()->Owned());

  auto second = SingleInstance::Claim(KeywiseInstanceRules());
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->IsFirst());
  ASSERT_NE(second->mutex(), nullptr);  // it may still go on as the first instance
  EXPECT_TRUE(second->mutex()->AlreadyExisted());
  EXPECT_FALSE(second->mutex()->Owned());

  // The second one went on: a third sees the mutex while the second lives.
  first->Close();
  EXPECT_FALSE(SingleInstance::Claim(KeywiseInstanceRules())->IsFirst());
  second->Close();
  EXPECT_TRUE(SingleInstance::Claim(KeywiseInstanceRules())->IsFirst());
}

// Both waits are checked, 1000 ms and 100000 ms. Advancing by the wait minus 1 ms (for example
// 99999 ms) leaves the claim waiting, and the last millisecond times it out.
TEST_F(SingleInstanceTest, TheSchedulerGivesUpWhenTheRunningInstanceOutlastsItsWait) {
  for (const char* commandLine : {"", "//restart"}) {
    SCOPED_TRACE(commandLine);
    const InstanceRules rules = SchedulerInstanceRules(commandLine);
    auto running = SingleInstance::Claim(rules);
    ASSERT_TRUE(running.ok() && running->IsFirst());
    // A new clock and capture on each pass keep the debug text of the two command lines apart.
    SimulatedClock clock;
    DebugCapture debug;
    Starter second(clock, rules);
    // The dereference relies on scheduler rules always carrying a wait, as the first test shows
    // for both of these command lines.
    clock.Advance(*rules.waitForPrevious - milliseconds(1));
    EXPECT_FALSE(second.Done()) << "gave up before its wait was over";
    clock.Advance(milliseconds(1));
    SingleInstance& outcome = second.Outcome();
    EXPECT_FALSE(outcome.IsFirst());
    EXPECT_EQ(outcome.mutex(), nullptr) << "a refused start closes its handle";
    EXPECT_TRUE(debug.Contains("WAIT_TIMEOUT"));
    EXPECT_TRUE(debug.Contains("newer version"));
    EXPECT_TRUE(running->mutex()->Owned());
  }
}

TEST_F(SingleInstanceTest, ARestartStartsOnceThePreviousInstanceHasEnded) {
  const InstanceRules rules = SchedulerInstanceRules("//restart");
  // Keeping the instance in an optional lets the test end it at a chosen moment with reset().
  std::optional<SingleInstance> previous;
  {
    auto claimed = SingleInstance::Claim(rules);
    ASSERT_TRUE(claimed.ok() && claimed->IsFirst());
    previous.emplace(std::move(*claimed));
  }
  SimulatedClock clock;
  DebugCapture debug;
  Starter restarted(clock, rules);
  // 99 s is one second short of the 100 s restart wait.
  clock.Advance(seconds(99));
  EXPECT_FALSE(restarted.Done());
  previous.reset();  // the previous instance closes: release and close
  clock.Advance(seconds(1));
  SingleInstance& outcome = restarted.Outcome();
  EXPECT_TRUE(outcome.IsFirst());
  ASSERT_NE(outcome.mutex(), nullptr);
  EXPECT_TRUE(outcome.mutex()->Owned());
  // A mutex made anew shows that no handle to the old one was left open once the previous instance
  // ended.
  EXPECT_FALSE(outcome.mutex()->AlreadyExisted());  // made anew
  EXPECT_TRUE(debug.Contains("WAIT_OBJECT_0"));
}

// The child takes the lock, reports, then exits with _exit so no destructor releases anything. The
// waiting claim should then get the mutex within 100 ms, well inside its 1000 ms wait, and log
// WAIT_ABANDONED.
TEST_F(SingleInstanceTest, AnInstanceThatEndsWithoutReleasingLeavesTheMutexToTheWaiter) {
  const InstanceRules rules = SchedulerInstanceRules("");
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    auto held = SingleInstance::Claim(rules);
    // 'n' covers both a failed claim and a claim that was not first.
    const char ready = held && held->IsFirst() ? 'y' : 'n';
    (void)!::write(fromChild[1], &ready, 1);
    char go;
    (void)!::read(toChild[0], &go, 1);
    ::_exit(0);  // no release: the kernel drops the locks
  }
  char ready = 0;
  // Blocking here until the child reports means Starter finds the lock already held.
  ASSERT_EQ(::read(fromChild[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');

  SimulatedClock clock;
  DebugCapture debug;
  Starter second(clock, rules);
  (void)!::write(toChild[1], "x", 1);
  int status = 0;
  // Reaping the child makes sure it has exited before the clock moves.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  clock.Advance(milliseconds(100));
  SingleInstance& outcome = second.Outcome();
  EXPECT_TRUE(outcome.IsFirst());
  ASSERT_NE(outcome.mutex(), nullptr);
  EXPECT_TRUE(outcome.mutex()->Owned());
  EXPECT_TRUE(debug.Contains("WAIT_ABANDONED"));
  // Only the parent's four ends are closed here; the child's copies ended with its exit.
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

// After the previous instance releases, the wait ends with WAIT_OBJECT_0, yet the open bystander
// handle still makes the start be refused as "older version", and the refused instance holds no
// handle.
TEST_F(SingleInstanceTest, AReleasedMutexStillOpenElsewhereRefusesTheStart) {
  const InstanceRules rules = SchedulerInstanceRules("");
  std::optional<SingleInstance> previous;
  {
    auto claimed = SingleInstance::Claim(rules);
    ASSERT_TRUE(claimed.ok() && claimed->IsFirst());
    previous.emplace(std::move(*claimed));
  }
  // Another program that opens the same mutex without owning it.
  auto bystander = NamedMutex::Create(rules.mutexName, false);
  ASSERT_TRUE(bystander.ok());
  SimulatedClock clock;
  DebugCapture debug;
  Starter second(clock, rules);
  previous.reset();
  clock.Advance(milliseconds(100));
  SingleInstance& outcome = second.Outcome();
  EXPECT_FALSE(outcome.IsFirst());
  EXPECT_EQ(outcome.mutex(), nullptr);
  EXPECT_TRUE(debug.Contains("WAIT_OBJECT_0"));
  EXPECT_TRUE(debug.Contains("older version"));
}

// With the lock folder path naming a regular file, the mutex cannot be made, so both rule sets
// return an error.
TEST_F(SingleInstanceTest, AMutexThatCannotBeMadeIsAnError) {
  ::setenv("QUORVANE_LOCK_DIR", (folder_.path() + "/file").c_str(), 1);
  // If creat fails, close(-1) also fails, so this one assertion covers both calls.
  ASSERT_EQ(::close(::creat((folder_.path() + "/file").c_str(), 0644)), 0);
  EXPECT_FALSE(SingleInstance::Claim(SchedulerInstanceRules("")).ok());
  EXPECT_FALSE(SingleInstance::Claim(KeywiseInstanceRules()).ok());
}

}  // namespace
}  // namespace quorvane::platform
