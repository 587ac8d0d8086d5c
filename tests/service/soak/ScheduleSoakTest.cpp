// A month of the service on the simulated clock in Berlin, across both
// clock changes: hundreds of schedules (once, daily, weekly, on two
// devices, some invalid), the PC suspended and woken at random moments,
// the box switched off and the device occupied at random, schedules added,
// changed and deleted at random moments including their last minute.
//
// Every recording the rules allow must start within a second of its start
// on the right channel, none twice, every refusal must be reported (nErr or
// status 2), and no after-record action may cut into a recording. The
// figures are printed; QUORVANE_SOAK_SEED repeats a run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "service/monitor/ScheduleErrors.h"
#include "service/monitor/ScheduleOccurrence.h"
#include "service/monitor/ScheduleRules.h"
#include "tests/service/monitor/MonitorTestSupport.h"
#include "tests/service/soak/SoakWorld.h"

namespace TESKTV::SERVICE::soak {
namespace {

using namespace std::chrono_literals;
using SCHEDULE::ScheduleProgram;
using SCHEDULE::testing::Describe;
using SCHEDULE::testing::Local;

constexpr std::int64_t kPrepareSeconds = 60;     // box control starts a minute ahead
constexpr std::int64_t kSettledSeconds = 70;     // a version this old at its start must record
constexpr std::int64_t kRefuseWithin = 150;      // the service blocks a suspend this close to a start
constexpr int kStatusSkipped = 2;

struct Version {
  ScheduleProgram record;
  std::int64_t from = 0;
  std::int64_t to = INT64_MAX;
};

struct Figures {
  int added = 0;
  std::map<std::int32_t, int> refusedAtAdd;  // by nErr
  int invalidStored = 0;
  int changes = 0;
  int lastMinuteChanges = 0;
  int deletions = 0;
  int due = 0;
  int onTime = 0;
  int late = 0;
  std::map<std::string, int> missed;  // by reason
  int skippedReported = 0;            // status 2 for an occupied device
  int suspends = 0;
  int suspendsRefused = 0;
  int actions = 0;
  int launches = 0;

  void Add(const Figures& other) {
    added += other.added;
    for (const auto& [k, v] : other.refusedAtAdd) refusedAtAdd[k] += v;
    invalidStored += other.invalidStored;
    changes += other.changes;
    lastMinuteChanges += other.lastMinuteChanges;
    deletions += other.deletions;
    due += other.due;
    onTime += other.onTime;
    late += other.late;
    for (const auto& [k, v] : other.missed) missed[k] += v;
    skippedReported += other.skippedReported;
    suspends += other.suspends;
    suspendsRefused += other.suspendsRefused;
    actions += other.actions;
    launches += other.launches;
  }
};

class Soak {
 public:
  Soak(std::uint32_t seed, std::int64_t start, int days)
      : random_(seed), seed_(seed), start_(start), end_(start + std::int64_t{days} * 86400), world_(start, seed) {}

  Figures Run() {
    // An after-record action: the PC goes to sleep at once.
    world_.power().onAction = [this](const std::string& name) {
      ++figures_.actions;
      actionTimes_.push_back(world_.Now());
      if (name == "Suspend" || name == "Hibernate") Sleep(false);
    };
    for (int i = 0; i < 150; ++i) AddRandom(start_ + 3600, end_);
    for (int i = 0; i < 8; ++i) StoreInvalid();
    while (world_.Now() < end_) {
      AdvanceTo(std::min(end_, world_.Now() + Between(60, 2400)));
      if (world_.Now() >= end_) break;
      const int pick = Between(0, 99);
      if (pick < 25) {
        TrySuspend();
      } else if (pick < 40) {
        AddRandom(world_.Now() + 90, std::min(end_, world_.Now() + std::int64_t{3 * 86400}));
      } else if (pick < 55) {
        ChangeInLastMinute();
      } else if (pick < 63) {
        ChangeRandom();
      } else if (pick < 68) {
        DeleteRandom();
      } else if (pick < 76) {
        world_.hardware().Press(sim::RemoteKey::kPower, sim::Aim::kBox);  // someone switches the box
        powerPresses_.push_back(world_.Now());
      } else if (pick < 82) {
        OccupyAroundNextStart();
      } else if (pick < 86) {
        DeletePassedOnce();
      }
    }
    AdvanceTo(end_ + 2 * 3600);
    Check();
    return figures_;
  }

 private:
  // A range with low > high is undefined for the distribution: refused here.
  int Between(int low, int high) {
    EXPECT_LE(low, high);
    return std::uniform_int_distribution<int>(low, std::max(low, high))(random_);
  }

  // Moves the clock on, releasing an occupied device on the way.
  void AdvanceTo(std::int64_t target) {
    while (world_.Now() < target) {
      std::int64_t next = target;
      if (occupiedUntil_ && *occupiedUntil_ < next) next = *occupiedUntil_;
      world_.clock().Advance(std::chrono::seconds(std::max<std::int64_t>(1, next - world_.Now())));
      if (occupiedUntil_ && world_.Now() >= *occupiedUntil_) ReleaseDevice();
      NoteSkipReports();
    }
  }

  // logind refuses while the service holds its block; otherwise the PC
  // sleeps until a wake-up the service armed (an alarm timer or the RTC
  // alarm) or until somebody wakes it.
  void TrySuspend() {
    if (world_.power().block) {
      ++figures_.suspendsRefused;
      return;
    }
    Sleep(true);
  }

  // `byUser`: asked for outside the service, which then gets a second to
  // arm its wake-up; the service's own request sleeps at once.
  void Sleep(bool byUser) {
    ++figures_.suspends;
    auto& power = world_.power();
    if (power.handler) power.handler(true);
    if (byUser) world_.clock().Advance(1s);
    std::optional<std::int64_t> wake;
    for (const auto& armed : world_.wakeTimers().Armed()) {
      if (!armed.wakeSystem) continue;
      const std::int64_t due = SCHEDULE::testing::SecondsOf(armed.due);
      if (!wake || due < *wake) wake = due;
    }
    if (power.alarm) {
      const std::int64_t due = SCHEDULE::testing::SecondsOf(*power.alarm);
      if (!wake || due < *wake) wake = due;
    }
    const std::int64_t woken = world_.Now() + Between(600, 12 * 3600);
    const std::int64_t until = std::max(world_.Now(), std::min(wake.value_or(woken), woken));
    sleeps_.push_back({world_.Now(), until});
    world_.clock().SetWall(SCHEDULE::testing::WallAt(until));
    if (power.handler) power.handler(false);
    if (byUser) world_.clock().RunDue();
  }

  ScheduleProgram RandomRecord(const std::string& id, std::int64_t from, std::int64_t to) {
    // Near the end of the run the window may have closed: the start is then `from`.
    const int minutes = static_cast<int>(std::max<std::int64_t>(0, (to - from) / 60));
    const std::int64_t start = from + std::int64_t{Between(0, minutes)} * 60;
    const std::int64_t minute = start - start % 60;
    const int kind = Between(0, 9);
    const std::int32_t interval = kind < 6 ? SCHEDULE::ONCE : kind < 8 ? SCHEDULE::WEEKLY : SCHEDULE::DAILY;
    SCHEDULE::DayOfWeeks days{};
    if (interval == SCHEDULE::WEEKLY) {
      for (auto& day : days) day = Between(0, 4) == 0 ? 1 : 0;
      days[static_cast<std::size_t>(Between(0, 6))] = 1;
    }
    ScheduleProgram record = SCHEDULE::testing::MakeSchedule(id, interval, minute, Between(1, 25), days,
                                                            Between(0, 4) == 0 ? "Box B" : "Box A");
    record.SetDescription(id);
    record.SetChannel(std::to_string(Between(1, 999)), "");
    record.SetRecord("/srv/recordings", "", 0);
    const int action = Between(0, 9);
    record.SetEAction(action < 6 ? 5 : action < 9 ? 0 : 1);
    return record;
  }

  void Store(const ScheduleProgram& record) {
    auto& versions = versions_[record.GetID()];
    if (!versions.empty() && versions.back().to == INT64_MAX) versions.back().to = world_.Now();
    versions.push_back({record, world_.Now(), INT64_MAX});
  }

  void AddRandom(std::int64_t from, std::int64_t to) {
    const std::string id = "SI_" + std::to_string(nextId_++);
    ScheduleProgram record = RandomRecord(id, from, to);
    const auto box = record.ToBox();
    std::int32_t nErr = 0;
    if (world_.window().AddScheduleProgram2(&box, &nErr)) {
      ++figures_.added;
      auto stored = ScheduleProgram::FromBox(box).value();
      stored.SetEnable(1);
      Store(stored);
    } else {
      ++figures_.refusedAtAdd[nErr];
      if (nErr == 0) ADD_FAILURE() << "an add failed without an error number: " << id;
    }
  }

  // Stored without checks (as a status change may), never recorded.
  void StoreInvalid() {
    ScheduleProgram record = RandomRecord("SI_bad" + std::to_string(figures_.invalidStored), start_, end_);
    switch (figures_.invalidStored % 3) {
      case 0: record.SetSchedule(SCHEDULE::WEEKLY, record.GetDTime(), 10); record.SetDayOfWeeks({}); break;
      case 1: record.SetSchedule(7, record.GetDTime(), 10); break;
      default: record.SetSchedule(SCHEDULE::DAILY, record.GetDTime(), 2147483647); break;
    }
    const auto box = record.ToBox();
    std::int32_t nErr = 0;
    // A status change of an unknown ID stores nothing; it is added first.
    ScheduleProgram valid = RandomRecord(record.GetID(), world_.Now() + std::int64_t{86400 * 40}, world_.Now() + std::int64_t{86400 * 41});
    const auto validBox = valid.ToBox();
    if (!world_.window().AddScheduleProgram2(&validBox, &nErr)) return;
    EXPECT_TRUE(world_.window().ModifyScheduleStatus(&box, true, &nErr));
    ++figures_.invalidStored;
    invalid_.insert(record.GetID());
  }

  // The live IDs in the window's list.
  std::vector<std::string> LiveIds() {
    std::vector<std::string> ids;
    for (const auto& [id, versions] : versions_) {
      if (!versions.empty() && versions.back().to == INT64_MAX) ids.push_back(id);
    }
    return ids;
  }

  std::optional<std::pair<std::string, std::int64_t>> NextStart() {
    std::optional<std::pair<std::string, std::int64_t>> best;
    for (const std::string& id : LiveIds()) {
      const ScheduleProgram& record = versions_[id].back().record;
      if (invalid_.count(id) || record.GetEnable() == 0) continue;
      const std::int64_t start = SCHEDULE::NextOccurrence(record, world_.Now() + 1, 0);
      if (start <= world_.Now() + 5) continue;
      if (!best || start < best->second) best = std::make_pair(id, start);
    }
    return best;
  }

  void Change(const std::string& id) {
    ScheduleProgram record = versions_[id].back().record;
    const int how = Between(0, 3);
    if (how == 0) {
      record.SetEnable(0);
    } else if (how == 1) {
      record.SetChannel(std::to_string(Between(1, 999)), "");
    } else {
      record.SetSchedule(record.GetInterval(), record.GetDTime() + Between(1, 30) * 60, record.GetTimeLen());
    }
    const auto box = record.ToBox();
    std::int32_t nErr = 0;
    // A status change without a file update stores the record as it is.
    const bool done = how == 0 ? world_.window().ModifyScheduleStatus(&box, false, &nErr)
                               : world_.window().UpdateScheduleProgram2(&box, true, &nErr);
    if (done) {
      ++figures_.changes;
      auto stored = ScheduleProgram::FromBox(box).value();
      if (how != 0) stored.SetEnable(1);
      Store(stored);
    } else if (nErr == 0 && how != 0) {
      ADD_FAILURE() << "an update failed without an error number: " << id;
    }
  }

  void ChangeRandom() {
    const auto ids = LiveIds();
    if (!ids.empty()) Change(ids[static_cast<std::size_t>(Between(0, static_cast<int>(ids.size()) - 1))]);
  }

  void DeleteRandom(std::optional<std::string> id = std::nullopt) {
    if (!id) {
      const auto ids = LiveIds();
      if (ids.empty()) return;
      id = ids[static_cast<std::size_t>(Between(0, static_cast<int>(ids.size()) - 1))];
    }
    if (world_.window().RemoveScheduleProgram(*id)) {
      ++figures_.deletions;
      versions_[*id].back().to = world_.Now();
    }
  }

  // The user clears the list of what has been recorded.
  void DeletePassedOnce() {
    for (const std::string& id : LiveIds()) {
      const ScheduleProgram& record = versions_[id].back().record;
      if (record.GetInterval() == SCHEDULE::ONCE && record.GetDTime() + record.GetTimeLen() * 60 + 3600 < world_.Now()) {
        DeleteRandom(id);
      }
    }
  }

  // A change or deletion in the minute before a start, while the box is
  // being prepared for it.
  void ChangeInLastMinute() {
    const auto next = NextStart();
    if (!next || next->second - world_.Now() > 6 * 3600) return;
    AdvanceTo(next->second - Between(5, 55));
    if (world_.Now() >= next->second || versions_[next->first].back().to != INT64_MAX) return;
    ++figures_.lastMinuteChanges;
    if (Between(0, 2) == 0) {
      DeleteRandom(next->first);
    } else {
      Change(next->first);
    }
  }

  // The device is busy from before box control until after the start.
  void OccupyAroundNextStart() {
    const auto next = NextStart();
    if (!next || next->second - world_.Now() > 6 * 3600 || occupiedUntil_) return;
    AdvanceTo(next->second - kPrepareSeconds - 10);
    world_.hardware().SetOccupied(true);
    occupiedUntil_ = next->second + 45;
    occupied_.push_back({next->second - kPrepareSeconds - 10, *occupiedUntil_});
  }

  void ReleaseDevice() {
    world_.hardware().SetOccupied(false);
    occupiedUntil_.reset();
  }

  // A schedule that does not record this time carries status 2 until its
  // next start: noted with the start it was skipped at.
  void NoteSkipReports() {
    CScheduleWnd& window = world_.window();
    const std::int32_t count = window.GetScheduleProgramNum();
    for (std::int32_t i = 0; i < count; ++i) {
      quorvane::wire::SCHEDULE_PROGRAM_BOX box{};
      if (!window.GetScheduleProgram2(i, &box) || box.nRecordStatus != kStatusSkipped) continue;
      auto record = ScheduleProgram::FromBox(box);
      if (!record) continue;
      // The latest start up to a minute ahead (it is reported while prepared).
      std::optional<std::int64_t> last;
      for (std::int64_t t = world_.Now() - 3 * 86400;;) {
        const std::int64_t start = SCHEDULE::NextOccurrence(*record, t, 0);
        if (start <= 0 || start > world_.Now() + 60) break;
        last = start;
        if (record->GetInterval() == SCHEDULE::ONCE) break;
        t = start + 60;
      }
      if (last) skippedReported_.insert({record->GetID(), *last});
    }
  }

  struct Span {
    std::int64_t from;
    std::int64_t to;
  };
  static bool Within(const std::vector<Span>& spans, std::int64_t point) {
    for (const Span& span : spans) {
      if (span.from <= point && point <= span.to) return true;
    }
    return false;
  }

  struct Occurrence {
    std::string id;
    std::int64_t start;
    const ScheduleProgram* record;
  };

  // The starts each version should have recorded: enabled and runnable,
  // unchanged since before its box control began.
  std::vector<Occurrence> DueOccurrences() {
    std::vector<Occurrence> due;
    for (const auto& [id, versions] : versions_) {
      if (invalid_.count(id)) continue;
      for (const Version& version : versions) {
        const ScheduleProgram& record = version.record;
        if (record.GetEnable() == 0 || !SCHEDULE::IsRunnable(record)) continue;
        for (std::int64_t t = std::max(version.from, start_);;) {
          const std::int64_t start = SCHEDULE::NextOccurrence(record, t, 0);
          if (start <= 0 || start >= version.to || start >= end_) break;
          if (start >= version.from + kSettledSeconds && start >= start_ + kSettledSeconds) {
            due.push_back({id, start, &record});
          }
          if (record.GetInterval() == SCHEDULE::ONCE) break;
          t = start + 60;
        }
      }
    }
    return due;
  }

  void Check() {
    const std::vector<Launch> launches = world_.launcher().Launches();
    figures_.launches = static_cast<int>(launches.size());
    std::set<std::pair<std::string, std::int64_t>> launched;
    for (const Launch& launch : launches) {
      EXPECT_TRUE(launched.insert({launch.id, launch.at}).second) << "started twice: " << launch.id;
    }
    // Recordings of the other device: the one box cannot tune both.
    std::vector<Span> recordingsOf[2];
    for (const Launch& launch : launches) {
      const auto& versions = versions_[launch.id];
      const bool boxB = !versions.empty() && versions.back().record.GetDevice() == "Box B";
      recordingsOf[boxB ? 1 : 0].push_back({launch.at - kPrepareSeconds, launch.at + launch.limitSeconds});
    }
    std::set<std::pair<std::string, std::int64_t>> matched;
    for (const Occurrence& due : DueOccurrences()) {
      ++figures_.due;
      const Launch* found = nullptr;
      for (const Launch& launch : launches) {
        if (launch.id == due.id && std::llabs(launch.at - due.start) <= 120) found = &launch;
      }
      if (found != nullptr) {
        matched.insert({found->id, found->at});
        if (found->at - due.start > 1 || found->at < due.start) {
          ++figures_.late;
          ADD_FAILURE() << due.id << " due " << Describe(due.start) << " started at " << Describe(found->at);
        } else {
          ++figures_.onTime;
        }
        const bool switchedMeanwhile = std::any_of(powerPresses_.begin(), powerPresses_.end(), [&](std::int64_t at) {
          return at >= found->at - kPrepareSeconds - 10 && at <= found->at;
        });
        EXPECT_TRUE(switchedMeanwhile || (found->box.power && found->box.channel == due.record->GetMajorCh() &&
                                          found->box.selected_input == due.record->GetInSource()))
            << due.id << " at " << Describe(found->at) << ": box " << (found->box.power ? "on" : "off") << " channel "
            << found->box.channel << " input " << found->box.selected_input << ", wanted "
            << due.record->GetMajorCh();
        continue;
      }
      const bool boxB = due.record->GetDevice() == "Box B";
      const bool reported = skippedReported_.count({due.id, due.start}) != 0;
      if (Within(occupied_, due.start) && reported) {
        ++figures_.missed["device occupied, reported (status 2)"];
      } else if ((Within(recordingsOf[boxB ? 0 : 1], due.start) ||
                  Within(recordingsOf[boxB ? 0 : 1], due.start - kPrepareSeconds)) &&
                 reported) {
        ++figures_.missed["the one box serves the other device, reported (status 2)"];
      } else if (reported) {
        ++figures_.missed["the one box was prepared for another schedule, reported (status 2)"];
      } else {
        ++figures_.missed["not started"];
        ADD_FAILURE() << due.id << " due " << Describe(due.start) << " on " << due.record->GetDevice()
                      << " was never started nor reported"
                      << (AsleepAt(due.start) ? " (the PC slept)" : "")
                      << (Within(occupied_, due.start) ? " (device occupied)" : "");
      }
    }
    for (const Launch& launch : launches) {
      // Starts after the counted days only finish what ran.
      if (matched.count({launch.id, launch.at}) || launch.at >= end_) continue;
      // Only starts that were not settled may start or not.
      if (!UnsettledStart(launch)) {
        ADD_FAILURE() << "started without a due schedule: " << launch.id << " at " << Describe(launch.at);
      }
    }
    for (const std::int64_t at : actionTimes_) {
      for (const Launch& launch : launches) {
        EXPECT_FALSE(launch.at <= at && at < launch.at + launch.limitSeconds)
            << "an after-record action at " << Describe(at) << " cut into " << launch.id;
      }
      for (const Occurrence& due : DueOccurrences()) {
        EXPECT_FALSE(at < due.start && due.start - at <= kRefuseWithin && !Within(occupied_, due.start))
            << "an after-record action at " << Describe(at) << " came just before " << due.id;
      }
    }
  }

  bool AsleepAt(std::int64_t point) const { return Within(sleeps_, point) || Within(sleeps_, point - kPrepareSeconds); }

  // A launch for a version changed within the last minute before its start.
  bool UnsettledStart(const Launch& launch) {
    for (const Version& version : versions_[launch.id]) {
      if (version.from > launch.at - kSettledSeconds - 60 && version.from <= launch.at) return true;
      if (version.to != INT64_MAX && version.to >= launch.at - kSettledSeconds - 60 && version.to <= launch.at + 60) {
        return true;
      }
    }
    return false;
  }

  std::mt19937 random_;
  std::uint32_t seed_;
  const std::int64_t start_;
  const std::int64_t end_;
  SoakWorld world_;
  Figures figures_;
  int nextId_ = 1000;
  std::map<std::string, std::vector<Version>> versions_;
  std::set<std::string> invalid_;
  std::optional<std::int64_t> occupiedUntil_;
  std::vector<Span> occupied_;
  std::vector<Span> sleeps_;
  std::set<std::pair<std::string, std::int64_t>> skippedReported_;
  std::vector<std::int64_t> actionTimes_;
  std::vector<std::int64_t> powerPresses_;
};

std::uint32_t SeedOfRun() {
  if (const char* given = std::getenv("QUORVANE_SOAK_SEED")) return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

TEST(ScheduleSoakTest, AMonthAcrossBothClockChangesLosesNoRecording) {
  SCHEDULE::testing::PinBerlinTime();
  const std::uint32_t seed = SeedOfRun();
  SCOPED_TRACE("QUORVANE_SOAK_SEED=" + std::to_string(seed));
  Figures total;
  // Fifteen days around each clock change of 2027.
  for (const std::int64_t start : {Local(2027, 3, 20, 0, 0), Local(2027, 10, 23, 0, 0)}) {
    Soak soak(seed, start, 15);
    total.Add(soak.Run());
  }
  std::cout << "soak seed " << seed << ": due " << total.due << ", on time " << total.onTime << ", late "
            << total.late << ", launches " << total.launches << "\n";
  for (const auto& [why, count] : total.missed) std::cout << "  missed, " << why << ": " << count << "\n";
  std::cout << "  schedules added " << total.added << ", refused at add:";
  for (const auto& [nErr, count] : total.refusedAtAdd) std::cout << " nErr " << nErr << " x" << count;
  std::cout << ", invalid stored " << total.invalidStored << ", changed " << total.changes << " ("
            << total.lastMinuteChanges << " in a last minute), deleted " << total.deletions << "\n"
            << "  suspends " << total.suspends << " (refused " << total.suspendsRefused << "), after-record actions "
            << total.actions << "\n";
  if (HasFailure()) std::cout << "failing seed: QUORVANE_SOAK_SEED=" << seed << "\n";
  EXPECT_GT(total.due, 0);
}

}  // namespace
}  // namespace TESKTV::SERVICE::soak
