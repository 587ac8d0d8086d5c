#pragma once
// The two choices the editor remembers per user under HKEY_CURRENT_USER
// "Software\Quorvane\Velmora Scheduler\ScheduleMonitor": the last video
// source and the last recording folder.

#include <string>
#include <string_view>

#include "common/settings/SettingsStore.h"

namespace quorvane::scheduler {

inline constexpr std::string_view kScheduleMonitorKey = "Software\\Quorvane\\Velmora Scheduler\\ScheduleMonitor";
inline constexpr std::string_view kDefaultInputSource = "DefaultInputSource";
inline constexpr std::string_view kDefaultSavePath = "DefaultSavePath";

class EditorPreferences {
 public:
  explicit EditorPreferences(const SettingsStore& store) : store_(store) {}

  // Missing or 0: 1 (Composite).
  int DefaultInputSource() const;
  // Missing or empty: the user's documents folder, created when absent;
  // empty when there is none to be had.
  std::string DefaultSavePath() const;

  bool WriteInputSource(int source) const;
  // An empty folder is not written.
  bool WriteSavePath(std::string_view folder) const;

 private:
  const SettingsStore& store_;
};

}  // namespace quorvane::scheduler
