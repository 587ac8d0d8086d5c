/*
 * Decides whether to show the reminder from two settings: a machine-wide Ident value that must
 * equal one of four version strings, and a per-user MsgBox flag that Remember writes after the
 * dialog closes. The dialog's texts come from the language table, except the fixed caption.
 */
#include "scheduler/app/MediaCenterReminder.h"

#include <array>
#include <string_view>

#include "platform/paths/PathJoin.h"

namespace quorvane::scheduler {

namespace {

constexpr std::string_view kMediaCenterKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Media Center";
constexpr std::string_view kQuorvaneUserKey = "Software\\Quorvane";
constexpr std::string_view kMsgBox = "MsgBox";
// "Ident" is read into a buffer of 256 units; a longer value reads as absent.
constexpr std::size_t kMaxIdentChars = 255;

}  // namespace

bool MediaCenterReminder::MediaCenterInstalled() const {
  const auto ident = store_.ReadString(Hive::LocalMachine, kMediaCenterKey, "Ident");
  // A missing value, or one longer than 255 characters, counts as not installed. Otherwise the
  // match is exact: "6.0" passes, "6.1" or "7.0" does not.
  if (!ident || ident->size() > kMaxIdentChars) return false;
  static constexpr std::array<std::string_view, 4> kVersions{"3.0", "4.0", "5.0", "6.0"};
  for (std::string_view version : kVersions) {
    if (*ident == version) return true;
  }
  return false;
}

bool MediaCenterReminder::ShouldShow() const {
  if (!MediaCenterInstalled()) return false;
  // Only an exact "false" hides the reminder; a missing value, "true" or anything else shows it.
  return store_.ReadString(Hive::CurrentUser, kQuorvaneUserKey, kMsgBox) != std::optional<std::string>("false");
}

bool MediaCenterReminder::Remember(bool neverShowAgain) const {
  return store_.WriteString(Hive::CurrentUser, kQuorvaneUserKey, kMsgBox, neverShowAgain ? "false" : "true");
}

MediaCenterReminder::Texts MediaCenterReminder::TextsFrom(const LanguageTable& language) {
  return Texts{
      "Velmora Scheduler",
      language.Text("LAB", "LAB_SCHEDULE_REMINDER"),
      language.Text("WARN", "WARN_REMINDER_MSG"),
      language.Text("LAB", "LAB_MSG_SHOW_AGAIN"),
  };
}

std::string MediaCenterReminder::PicturePath(const std::string& dataFolder) {
  return platform::JoinPath(dataFolder, "skin/Harbor Mist/dialog/Info.bmp");
}

}  // namespace quorvane::scheduler
