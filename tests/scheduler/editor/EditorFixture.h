#pragma once
// A private folder per editor test: its own hives (the language folder
// pointing at the shipped files, English unless a test picks another),
// a documents folder, a recording folder, a disk that reports what the test
// says, and a simulated clock on Berlin time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "platform/clock/LocalTime.h"
#include "platform/clock/SimulatedClock.h"
#include "scheduler/editor/DiskSpace.h"
#include "scheduler/editor/EditorPreferences.h"
#include "scheduler/editor/ScheduleEditorModel.h"
#include "tests/support/TempDir.h"

namespace quorvane::scheduler::testing {

// Seconds since the epoch of a local (Berlin) time.
inline std::int64_t Local(int year, int month, int day, int hour, int minute, int second = 0) {
  platform::LocalDateTime local;
  local.year = year;
  local.month = month;
  local.day = day;
  local.hour = hour;
  local.minute = minute;
  local.second = second;
  const auto point = platform::FromLocal(local);
  EXPECT_TRUE(point.has_value());
  return point.value_or(0);
}

inline platform::WallTime WallAt(std::int64_t seconds) { return platform::WallTime(std::chrono::seconds(seconds)); }

// Answers every folder with the same root and free space; counts the
// questions and keeps the last folder asked about.
class FakeDiskSpace final : public DiskSpace {
 public:
  DiskQuery Query(const std::string& folder) const override {
    ++queries;
    lastFolder = folder;
    return answer;
  }
  DiskQuery answer{"/srv", 10ull << 30};
  mutable int queries = 0;
  mutable std::string lastFolder;
};

class EditorFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }

  EditorFixture()
      : store_(Locations(temp_.path())),
        texts_(store_),
        clock_(WallAt(Local(2025, 1, 31, 9, 7, 3))),
        context_{clock_, store_, texts_, disks_} {
    const char* source = std::getenv("QUORVANE_SOURCE_DIR");
    EXPECT_TRUE(store_.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath,
                                   std::string(source != nullptr ? source : ".") + "/data/lang"));
    documents_ = temp_.File("Documents");
    ::setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
    recordings_ = temp_.File("recordings");
    std::filesystem::create_directories(recordings_);
  }

  static platform::RegistryLocations Locations(const std::string& root) {
    platform::RegistryLocations locations;
    locations.machineDir = root + "/machine";
    locations.userConfigDir = root + "/config";
    return locations;
  }

  bool UseLanguage(std::string_view code) {
    return store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, code);
  }

  // The current device and its channel values; a value of -1 is not written.
  void SetDevice(const std::string& name, int digital, int displayMode, int inputType) {
    ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", name));
    const std::string key = std::string(kDeviceKeyPath) + "\\" + name;
    ASSERT_TRUE(store_.EnsureKey(Hive::CurrentUser, key));
    if (digital >= 0) {
      ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, key, "Digital", digital));
    }
    if (displayMode >= 0) {
      ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, key, "DisplayMode", displayMode));
    }
    if (inputType >= 0) {
      ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, key, "InputType", inputType));
    }
  }

  void SetSavePathPreference(const std::string& folder) {
    ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kScheduleMonitorKey, kDefaultSavePath, folder));
  }

  std::int64_t Now() const {
    return std::chrono::floor<std::chrono::seconds>(clock_.Wall().time_since_epoch()).count();
  }

  quorvane::testing::TempDir temp_;
  SettingsStore store_;
  LanguageTable texts_;
  platform::SimulatedClock clock_;
  FakeDiskSpace disks_;
  EditorContext context_;
  std::string documents_;
  std::string recordings_;
};

}  // namespace quorvane::scheduler::testing
