/*
 * Builds an isolated setting for the editor's views: the time zone is pinned to Europe/Berlin and
 * a temporary folder holds both settings hives. Texts load from the source tree's language files,
 * a recordings folder is made and stored as the default save path, and the documents folder is
 * redirected into the temporary folder. The simulated clock is set from a fixed local time.
 * FixedDisk gives the same answer to every disk query, and RecordingService keeps each box it is
 * asked to add or update. Callers check ok() first, then build views from context() and the
 * accessors.
 */
#pragma once
// What the editor's views need around them in a test or a screenshot: a
// private folder with its own hives (texts from the shipped language
// files), a recording folder, a disk with a fixed amount of free space, a
// simulated clock, and a service that records what it is asked to store.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "platform/base/HResult.h"
#include "platform/clock/LocalTime.h"
#include "platform/clock/SimulatedClock.h"
#include "scheduler/editor/DiskSpace.h"
#include "scheduler/editor/EditorPreferences.h"
#include "scheduler/editor/ScheduleEditorModel.h"
#include "scheduler/schedule/ScheduleService.h"
#include "tests/support/TempDir.h"

namespace quorvane::ui::testing {

// Reports "/srv" with 120 GiB free (120 shifted left by 30 bits), whichever folder is asked about.
class FixedDisk final : public scheduler::DiskSpace {
 public:
  scheduler::DiskQuery Query(const std::string&) const override { return {"/srv", 120ull << 30}; }
};

// Reads come back empty and the count is 0. An add fails with E_FAIL and hands back nErr when nErr
// is non-zero, and an update always succeeds; both keep the box they were given.
class RecordingService final : public TESKTV::SCHEDULE::ScheduleService {
 public:
  Result<CountReply> GetScheduleProgramNum() override { return CountReply{platform::S_OK, 0}; }
  Result<BoxReply> GetScheduleProgramEx2(std::int32_t) override { return BoxReply{}; }
  Result<BoxReply> GetScheduleProgram2(std::string_view) override { return BoxReply{}; }
  Result<ErrReply> ModifyScheduleStatus(const Box&, bool) override { return ErrReply{}; }
  Result<HrReply> DelScheduleProgram(std::string_view) override { return HrReply{}; }
  Result<ErrReply> AddScheduleProgram2(const Box& box) override {
    added.push_back(box);
    return ErrReply{nErr == 0 ? platform::S_OK : platform::E_FAIL, nErr};
  }
  Result<ErrReply> UpdateScheduleProgram2(const Box& box, bool) override {
    updated.push_back(box);
    return ErrReply{platform::S_OK, 0};
  }
  std::int32_t nErr = 0;
  std::vector<Box> added;
  std::vector<Box> updated;
};

// Turns local fields into the seconds the clock is built from, using the process time zone, and
// gives 0 when FromLocal has no value. It is only right once TZ is pinned.
inline std::int64_t BerlinTime(int year, int month, int day, int hour, int minute, int second = 0) {
  platform::LocalDateTime local;
  local.year = year;
  local.month = month;
  local.day = day;
  local.hour = hour;
  local.minute = minute;
  local.second = second;
  return platform::FromLocal(local).value_or(0);
}

class EditorEnvironment {
 public:
  // Members initialize in declaration order. pinned_ comes first, so TZ is set before BerlinTime
  // fixes the clock, and dir_ comes before store_, which puts the hives inside it.
  EditorEnvironment()
      : pinned_(PinTimeZone()),
        store_(Locations(dir_)),
        texts_(store_),
        clock_(platform::WallTime(std::chrono::seconds(BerlinTime(2025, 1, 31, 9, 7, 3)))),
        context_{clock_, store_, texts_, disk_} {
    // The language files come from QUORVANE_SOURCE_DIR/data/lang, or from ./data/lang when the
    // variable is unset.
    const char* source = std::getenv("QUORVANE_SOURCE_DIR");
    ok_ = store_.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath,
                             std::string(source != nullptr ? source : ".") + "/data/lang");
    recordings_ = dir_.File("Recordings");
    std::filesystem::create_directories(recordings_);
    // ok_ stays false if either write fails.
    ok_ = ok_ && store_.WriteString(Hive::CurrentUser, scheduler::kScheduleMonitorKey, scheduler::kDefaultSavePath,
                                    recordings_);
    ::setenv("XDG_DOCUMENTS_DIR", dir_.File("Documents").c_str(), 1);
  }

  bool ok() const { return ok_; }
  bool UseLanguage(std::string_view code) {
    return store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, code);
  }
  // Selects the device by name under kDeviceKeyPath, then writes its three values under that path
  // joined to the name with a backslash. Gives false at the first write that fails.
  bool SetDevice(const std::string& name, std::uint32_t digital, std::uint32_t displayMode, std::uint32_t inputType) {
    const std::string key = std::string(kDeviceKeyPath) + "\\" + name;
    return store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", name) &&
           store_.WriteDword(Hive::CurrentUser, key, "Digital", digital) &&
           store_.WriteDword(Hive::CurrentUser, key, "DisplayMode", displayMode) &&
           store_.WriteDword(Hive::CurrentUser, key, "InputType", inputType);
  }

  const scheduler::EditorContext& context() const { return context_; }
  const LanguageTable& texts() const { return texts_; }
  const SettingsStore& store() const { return store_; }
  const quorvane::testing::TempDir& dir() const { return dir_; }
  const std::string& recordings() const { return recordings_; }

 private:
  // Before the clock is set by local time.
  static bool PinTimeZone() {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // The value only initializes pinned_, whose place as the first member makes this run first.
    return true;
  }
  // The machine hive and the user hive each get their own folder inside the temporary folder.
  static platform::RegistryLocations Locations(const quorvane::testing::TempDir& dir) {
    platform::RegistryLocations locations;
    locations.machineDir = dir.File("machine");
    locations.userConfigDir = dir.File("config");
    return locations;
  }

  // Carries no meaning of its own; its initializer pins the zone before any later member is built.
  bool pinned_;
  quorvane::testing::TempDir dir_;
  SettingsStore store_;
  LanguageTable texts_;
  platform::SimulatedClock clock_;
  FixedDisk disk_;
  scheduler::EditorContext context_;
  std::string recordings_;
  bool ok_ = false;
};

}  // namespace quorvane::ui::testing
