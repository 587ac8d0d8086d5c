/*
 * Builds ScheduleEditorTexts once from the language table, mostly with LAB lookups. Each list is
 * filled in the same order as the model's list or the screen's boxes, so an index names the same
 * entry in both.
 */
#include "scheduler/editor/ScheduleEditorTexts.h"

#include "common/lang/LanguageTable.h"
#include "scheduler/editor/SplitSettings.h"

namespace quorvane::scheduler {

ScheduleEditorTexts ScheduleEditorTexts::Load(const LanguageTable& table) {
  const auto lab = [&table](std::string_view key) { return table.Text("LAB", key); };
  ScheduleEditorTexts t;
  t.title = lab("LAB_ADD_NEW_SCHEDULE");
  t.sourceGroup = lab("LAB_SOURCE");
  t.videoSource = lab("LAB_VIDEO_SOURCE");
  // YPbPr is a name, not translated.
  t.sources = {lab("LAB_COMPOSITE_VIDEO"), lab("LAB_SVIDEO"), "YPbPr"};
  t.recordGroup = lab("LAB_REC");
  t.programName = lab("LAB_PROGRAM_NAME");
  t.channel = lab("LAB_RECORD_CHANNEL");
  t.afterRecord = lab("LAB_AFTER_FINISH_RECORD");
  t.afterRecordEntries = {lab("LAB_EXIT_APPLICATION"), lab("LAB_STANDBY"), lab("LAB_HIBERNATES"),
                          lab("LAB_SHUT_DOWN")};
  t.serialGroup = lab("LAB_SERIAL");
  t.once = lab("LAB_ONCE");
  // Sunday comes first to match the screen order of kWeekdayBoxOrder, not the Monday-first day
  // indices.
  t.weekdays = {lab("LAB_EVERY_SUNDAY"),   lab("LAB_EVERY_MONDAY"), lab("LAB_EVERY_TUESDAY"),
                lab("LAB_EVERY_WEDNSDAY"), lab("LAB_EVERY_THURSDAY"), lab("LAB_EVERY_FRIDAY"),
                lab("LAB_EVERY_SATURDAY")};
  t.dateGroup = lab("LAB_DATE");
  t.startTime = lab("LAB_START_TIME");
  t.duration = lab("LAB_DURATION");
  t.hourMinute = lab("LAB_HOUR_MINUTE");
  t.endTime = lab("LAB_END_TIME");
  // The same key as the destination field, with its own fallback.
  t.saveTo = table.Lookup("LAB", "LAB_SAVE_DESTINATION", "Save to: ");
  t.disk = lab("LAB_DISK");
  t.availableTime = lab("LAB_AVAIL_TIME");
  t.advanced = lab("LAB_ADVANCED");
  t.saveDestination = lab("LAB_SAVE_DESTINATION");
  t.splitFileSize = lab("LAB_SPLIT_FILE_SIZE");
  // The labels come from kSplitChoices' own keys, and the loop runs over kSplitChoices. That list
  // must therefore not grow past the three slots of splitChoices.
  for (std::size_t i = 0; i < kSplitChoices.size(); ++i) t.splitChoices[i] = lab(kSplitChoices[i].key);
  // "MB" is shown as is and is not translated.
  t.megabytes = "MB";
  t.videoQuality = lab("LAB_VIDEO_QUALITY");
  t.bitrateSetting = lab("LAB_BITRATE_SETTING");
  t.save = lab("LAB_SAVE");
  t.cancel = lab("LAB_CANCEL");
  return t;
}

}  // namespace quorvane::scheduler
