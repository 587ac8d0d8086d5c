#pragma once
// The reminder shown before the first schedule is added on a machine with
// Media Center: its schedules may overlap the suite's. Shown unless the
// user ticked "Never show this message again" once.

#include <string>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"

namespace quorvane::scheduler {

class MediaCenterReminder {
 public:
  explicit MediaCenterReminder(const SettingsStore& store) : store_(store) {}

  // Media Center counts as installed for the "Ident" values 3.0 to 6.0.
  bool MediaCenterInstalled() const;
  // Installed, and "MsgBox" does not read exactly "false".
  bool ShouldShow() const;
  // When the dialog closes: "false" when the box was ticked, else "true".
  bool Remember(bool neverShowAgain) const;

  struct Texts {
    std::string caption;
    std::string heading;
    std::string message;
    std::string checkBox;
  };
  static Texts TextsFrom(const LanguageTable& language);
  // Below the data folder, magenta transparent.
  static std::string PicturePath(const std::string& dataFolder);

 private:
  const SettingsStore& store_;
};

}  // namespace quorvane::scheduler
