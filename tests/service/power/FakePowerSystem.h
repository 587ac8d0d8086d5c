#pragma once
// Stand-ins for logind and the RTC wake setting: every call is recorded,
// with the wall second of each power action.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/Clock.h"
#include "service/power/PowerSystem.h"
#include "tests/service/monitor/MonitorTestSupport.h"

namespace TESKTV::SERVICE::testing {

class FakePower final : public PowerSystem {
 public:
  explicit FakePower(const quorvane::platform::Clock& clock) : clock_(clock) {}

  quorvane::platform::Status Suspend() override { return Call("Suspend"); }
  quorvane::platform::Status Hibernate() override { return Call("Hibernate"); }
  quorvane::platform::Status PowerOff() override { return Call("PowerOff"); }
  quorvane::platform::Status LogOff(const quorvane::platform::ConsoleUser& user) override { return Call("LogOff " + user.name); }
  quorvane::platform::Status HoldSleepBlock(bool hold) override {
    block = hold;
    return Call(hold ? "block" : "unblock");
  }
  quorvane::platform::Status HoldSleepDelay(bool hold) override {
    delay = hold;
    return quorvane::platform::Status::Ok();
  }
  quorvane::platform::Status HoldShutdownDelay(bool hold) override {
    shutdownDelay = hold;
    return quorvane::platform::Status::Ok();
  }
  quorvane::platform::Status ProgramFirmwareAlarm(std::optional<quorvane::platform::WallTime> due) override {
    alarm = due;
    alarmWrites.push_back(due ? SCHEDULE::testing::SecondsOf(*due) : 0);
    return quorvane::platform::Status::Ok();
  }
  void OnPrepareForSleep(SleepHandler h) override { handler = std::move(h); }
  void OnPrepareForShutdown(ShutdownHandler h) override { shutdownHandler = std::move(h); }

  // The power actions only, without the lock changes.
  std::vector<std::string> Actions() const {
    std::vector<std::string> actions;
    for (const std::string& call : calls) {
      if (call != "block" && call != "unblock") actions.push_back(call);
    }
    return actions;
  }

  std::vector<std::string> calls;
  // The power actions with the wall second each was asked for at.
  std::vector<std::pair<std::string, std::int64_t>> timedActions;
  bool block = false;
  bool delay = false;
  bool shutdownDelay = false;
  std::optional<quorvane::platform::WallTime> alarm;
  // Every write of the RTC alarm; 0 clears it.
  std::vector<std::int64_t> alarmWrites;
  SleepHandler handler;
  ShutdownHandler shutdownHandler;
  // Runs at each power action, as logind would carry it out at once.
  std::function<void(const std::string&)> onAction;

 private:
  quorvane::platform::Status Call(std::string call) {
    const bool action = call != "block" && call != "unblock";
    if (action) timedActions.emplace_back(call, SCHEDULE::testing::SecondsOf(clock_.Wall()));
    calls.push_back(call);
    if (action && onAction) onAction(call);
    return quorvane::platform::Status::Ok();
  }

  const quorvane::platform::Clock& clock_;
};

class FakeWakeSetting final : public WakeSetting {
 public:
  quorvane::platform::Result<bool> Read() const override { return enabled; }
  quorvane::platform::Status AllowForSleep() override {
    if (!enabled) changed = true;
    enabled = true;
    return quorvane::platform::Status::Ok();
  }
  bool ChangedBySelf() const override { return changed; }
  quorvane::platform::Status Restore() override {
    if (changed) enabled = false;
    changed = false;
    return quorvane::platform::Status::Ok();
  }
  bool enabled = false;
  bool changed = false;
};

}  // namespace TESKTV::SERVICE::testing
