#pragma once
// The schedule editor: one schedule being added or changed, the state of
// every field the dialog shows, the rules that tie the fields together,
// and Save's checks. The view shows this state, forwards the user's
// actions, shows the messages the model returns and focuses the field a
// failed check names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "interface/record/ScheduleProgramBox.h"
#include "platform/clock/Clock.h"
#include "scheduler/editor/DeviceChannelSettings.h"
#include "scheduler/editor/DiskSpace.h"
#include "scheduler/editor/EditorTimes.h"
#include "scheduler/editor/RecurrenceBoxes.h"
#include "scheduler/editor/SplitSettings.h"
#include "scheduler/quality/VideoQuality.h"
#include "scheduler/schedule/ScheduleProgram.h"

namespace quorvane::scheduler {

// The fields a failed check sends the focus to.
enum class EditorField {
  Name,
  MajorChannel,
  MinorChannel,
  Folder,
};

enum class MessageIcon { None, Exclamation, Question };

struct EditorMessage {
  std::string caption;
  std::string text;
  MessageIcon icon = MessageIcon::Exclamation;
  bool operator==(const EditorMessage&) const = default;
};

struct SaveResult {
  bool saved = false;
  std::optional<EditorMessage> message;  // shown when the check failed
  std::optional<EditorField> focus;      // nothing: the focus stays
};

struct ListEntry {
  std::string_view key;  // language key, section LAB ("" for a name shown as is)
  int value;
};

// Video source list: Composite 1, S-Video 2, YPbPr 4.
inline constexpr std::array<ListEntry, 3> kSourceEntries = {{
    {"LAB_COMPOSITE_VIDEO", kSourceComposite},
    {"LAB_SVIDEO", kSourceSVideo},
    {"", kSourceYPbPr},
}};
// After-recording list: Exit Application 4, Standby 0, Hibernate 1, Shutdown 3.
inline constexpr std::array<ListEntry, 4> kAfterRecordEntries = {{
    {"LAB_EXIT_APPLICATION", 4},
    {"LAB_STANDBY", 0},
    {"LAB_HIBERNATES", 1},
    {"LAB_SHUT_DOWN", 3},
}};

// What the editor works with; everything must outlive the model.
struct EditorContext {
  const platform::Clock& clock;
  const SettingsStore& settings;
  const LanguageTable& texts;
  const DiskSpace& disks;
};

class ScheduleEditorModel {
 public:
  using ScheduleProgram = TESKTV::SCHEDULE::ScheduleProgram;

  // A new schedule whose ID is the local time "%y%m%d%H%M%S".
  explicit ScheduleEditorModel(const EditorContext& context);
  // The schedule of a record (an update, or an imported programme).
  ScheduleEditorModel(const EditorContext& context, const wire::SCHEDULE_PROGRAM_BOX& record);

  // ---- State the view shows ----
  int sourceIndex() const { return sourceIndex_; }
  int afterRecordIndex() const { return afterRecordIndex_; }
  const std::string& name() const { return name_; }
  const std::string& majorChannel() const { return major_; }
  const std::string& minorChannel() const { return minor_; }
  const DeviceChannelSettings& device() const { return device_; }
  bool showMinor() const { return device_.showMinor != 0; }
  std::size_t majorLength() const { return device_.majorLength; }
  std::size_t minorLength() const { return kMinorChannelLength; }
  const RecurrenceBoxes& recurrence() const { return recurrence_; }
  const EditorTimes& times() const { return times_; }
  const std::string& folder() const { return folder_; }
  // The folder the "Save to: " line shows (set at start and by "...").
  const std::string& saveToFolder() const { return saveToFolder_; }
  const std::optional<DiskRow>& diskRow() const { return diskRow_; }
  const SplitSettings& split() const { return split_; }
  bool expanded() const { return expanded_; }
  // The schedule as last written (by the source defaults, the bit-rate
  // dialog and a successful Save).
  const ScheduleProgram& program() const { return program_; }

  // ---- User actions ----
  // Picks a source entry and applies its default bit rates.
  void ChooseSource(int index);
  void ChooseAfterRecord(int index);
  void SetName(std::string_view text) { name_ = std::string(text); }
  void SetMajorChannel(std::string_view text) { major_ = std::string(text); }
  void SetMinorChannel(std::string_view text) { minor_ = std::string(text); }
  void ClickOnce() { recurrence_.ClickOnce(); }
  void ClickDay(int dayIndex) { recurrence_.ClickDay(dayIndex); }
  void SetDate(int year, int month, int day) { times_.SetDate(year, month, day); }
  void SetStartTime(ClockTime time) { times_.SetStart(time); }
  void SetDuration(ClockTime time) { times_.SetDuration(time); }
  void SetEndTime(ClockTime time) { times_.SetEnd(time); }
  // Typing in the folder edit.
  void SetFolderText(std::string_view text) { folder_ = std::string(text); }
  // A folder picked with "...": the edit, the "Save to: " line and the disk row.
  void ChooseFolder(std::string_view folder);
  void SetSplitTicked(bool ticked) { split_.SetTicked(ticked); }
  void ChooseSplit(int index) { split_.Choose(index); }
  void SetSplitSizeText(std::string_view text) { split_.SetCustomText(text); }
  void ToggleAdvanced() { expanded_ = !expanded_; }

  // ---- The bit-rate dialog ----
  // The source value the dialog works for (0 when none is selected).
  int selectedSource() const;
  QualityValues quality() const;
  // The dialog's values come back whether it ended with OK or not (a mode
  // change writes at once); after OK the minimum and maximum are derived
  // from the chosen average. The disk row follows the new rate.
  void QualityDialogClosed(const QualityValues& quality, bool ok);

  // ---- Save and Cancel ----
  // The checks in order; the first failure ends Save with its message and
  // the field to focus. When all pass, the fields are written into the
  // schedule, the preferences are stored, and `saved` is true.
  SaveResult Save();
  // The Yes/No question Cancel asks; Yes closes the editor.
  EditorMessage CancelQuestion() const;

 private:
  ScheduleEditorModel(const EditorContext& context, ScheduleProgram program);
  void FillFromProgram();
  void RefreshDiskRow();
  void StoreQualityValues(const QualityValues& values);
  EditorMessage Warning(std::string text) const;
  std::optional<SaveResult> CheckFields() const;
  ScheduleProgram WrittenBack() const;

  EditorContext context_;
  ScheduleProgram program_;
  DeviceChannelSettings device_;
  int sourceIndex_ = 0;
  int afterRecordIndex_ = 0;
  std::string name_;
  std::string major_;
  std::string minor_;
  RecurrenceBoxes recurrence_;
  EditorTimes times_;
  std::string folder_;
  std::string saveToFolder_;
  std::optional<DiskRow> diskRow_;
  SplitSettings split_;
  bool expanded_ = false;
};

// The local time as "%y%m%d%H%M%S" (12 digits): a new schedule's ID and
// the name an unnamed one starts with.
std::string LocalStamp(const platform::Clock& clock);

// Quality values to and from the schedule's block.
QualityValues QualityOf(const TESKTV::SCHEDULE::QualityBlock& block);
void StoreQuality(TESKTV::SCHEDULE::QualityBlock& block, const QualityValues& quality);

}  // namespace quorvane::scheduler
