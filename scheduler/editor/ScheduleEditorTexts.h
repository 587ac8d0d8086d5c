#pragma once
// Every text the schedule editor shows, looked up once when it opens.

#include <array>
#include <string>

#include "scheduler/editor/RecurrenceBoxes.h"

namespace quorvane {
class LanguageTable;
}

namespace quorvane::scheduler {

struct ScheduleEditorTexts {
  std::string title;
  std::string sourceGroup;
  std::string videoSource;
  std::array<std::string, 3> sources;  // Composite, S-Video, YPbPr
  std::string recordGroup;
  std::string programName;
  std::string channel;
  std::string afterRecord;
  std::array<std::string, 4> afterRecordEntries;  // in list order
  std::string serialGroup;
  std::string once;
  std::array<std::string, RecurrenceBoxes::kDays> weekdays;  // screen order, Sunday first
  std::string dateGroup;
  std::string startTime;
  std::string duration;
  std::string hourMinute;
  std::string endTime;
  std::string saveTo;
  std::string disk;
  std::string availableTime;
  std::string advanced;
  std::string saveDestination;
  std::string splitFileSize;
  std::array<std::string, 3> splitChoices;  // CD, DVD, Custom
  std::string megabytes;
  std::string videoQuality;
  std::string bitrateSetting;
  std::string save;
  std::string cancel;

  static ScheduleEditorTexts Load(const LanguageTable& table);
};

}  // namespace quorvane::scheduler
