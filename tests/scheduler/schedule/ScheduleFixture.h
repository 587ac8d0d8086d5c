#pragma once
// A private folder per test with its own hives and language folder, the
// time zone pinned to Europe/Berlin (also when the binary runs outside
// ctest) and a simulated wall clock set by local time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/clock/LocalTime.h"
#include "platform/clock/SimulatedClock.h"
#include "scheduler/schedule/ScheduleProgram.h"
#include "tests/support/TempDir.h"

namespace TESKTV::SCHEDULE::testing {

// Seconds since the epoch of a Berlin local time; an ambiguous one gives
// the summer-time reading.
inline std::int64_t Local(int year, int month, int day, int hour, int minute, int second = 0) {
  quorvane::platform::LocalDateTime local;
  local.year = year;
  local.month = month;
  local.day = day;
  local.hour = hour;
  local.minute = minute;
  local.second = second;
  const std::optional<std::int64_t> point = quorvane::platform::FromLocal(local);
  EXPECT_TRUE(point.has_value()) << year << "-" << month << "-" << day << " " << hour << ":" << minute;
  return point.value_or(0);
}

inline quorvane::platform::WallTime WallAt(std::int64_t seconds) {
  return quorvane::platform::WallTime(std::chrono::seconds(seconds));
}

class ScheduleFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }

  ScheduleFixture() : store_(Locations(temp_.path())), texts_(store_), clock_(WallAt(Local(2025, 1, 31, 9, 7, 3))) {
    langFolder_ = temp_.File("lang");
    std::filesystem::create_directories(langFolder_);
    // An empty language folder unless a test writes a file: texts fall back.
    EXPECT_TRUE(store_.WriteString(quorvane::Hive::LocalMachine, quorvane::lang_keys::kSchedulerKey,
                                   quorvane::lang_keys::kLangPath, langFolder_));
  }

  static quorvane::platform::RegistryLocations Locations(const std::string& root) {
    quorvane::platform::RegistryLocations locations;
    locations.machineDir = root + "/machine";
    locations.userConfigDir = root + "/config";
    return locations;
  }

  void SetNow(std::int64_t seconds) { clock_.SetWall(WallAt(seconds)); }
  std::int64_t Now() const { return std::chrono::floor<std::chrono::seconds>(clock_.Wall().time_since_epoch()).count(); }

  // The "rcenu" language file (UTF-8 text is read as well as UTF-16).
  void WriteLanguageFile(std::string_view text) {
    std::ofstream(langFolder_ + "/rcenu.lng", std::ios::binary) << text;
  }

  // A new schedule at the clock's time with the given ID.
  ScheduleProgram NewProgram(std::string id = "TEST-ID") { return ScheduleProgram(id, clock_, store_); }

  quorvane::testing::TempDir temp_;
  std::string langFolder_;
  quorvane::SettingsStore store_;
  quorvane::LanguageTable texts_;
  quorvane::platform::SimulatedClock clock_;
};

}  // namespace TESKTV::SCHEDULE::testing
