/*
 * Holds one schedule while the editor is open. The constructors load a ScheduleProgram, and
 * FillFromProgram turns it into field strings and list indices. The user actions change those
 * fields, and Save checks them, copies them back through WrittenBack and stores the preferences.
 * program_ itself changes only when quality values are stored and on a successful Save, so until
 * then the fields may differ from it.
 */
#include "scheduler/editor/ScheduleEditorModel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "scheduler/editor/EditorPreferences.h"
#include "scheduler/editor/FolderProbe.h"
#include "scheduler/quality/EditInteger.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace quorvane::scheduler {
namespace {

using TESKTV::SCHEDULE::BoxTextField;
using TESKTV::SCHEDULE::ScheduleProgram;

// The channel a new schedule starts on.
constexpr long long kFirstChannel = 4;

// Gives the position of the first entry holding this value, or -1 when none does; the callers
// clamp -1 to the first entry.
template <std::size_t N>
int IndexOfValue(const std::array<ListEntry, N>& entries, int value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (entries[i].value == value) return static_cast<int>(i);
  }
  return -1;
}

// An empty text counts as all digits, because std::all_of is true on an empty range.
bool OnlyDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::array<std::int32_t, RecurrenceBoxes::kDays> DayFlagsOf(const ScheduleProgram& program) {
  std::array<std::int32_t, RecurrenceBoxes::kDays> flags{};
  for (int i = 0; i < RecurrenceBoxes::kDays; ++i) flags[static_cast<std::size_t>(i)] = program.GetDayOfWeek(i);
  return flags;
}

ScheduleProgram NewProgram(const EditorContext& context) {
  std::string id = LocalStamp(context.clock);
  return ScheduleProgram(id, context.clock, context.settings);
}

// A translated text with one "%d" filled in, without handing the text to a
// format function.
std::string WithNumber(std::string text, std::size_t number) {
  // Only the first "%d" is replaced, and a text without one comes back unchanged. For example, "at
  // most %d" with 255 gives "at most 255".
  const auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// Text fields the editor has no focus target for map to nothing, so the focus stays where it is.
std::optional<EditorField> FieldOf(BoxTextField field) {
  switch (field) {
    case BoxTextField::kDescription:
      return EditorField::Name;
    case BoxTextField::kRecPath:
      return EditorField::Folder;
    case BoxTextField::kMajorCh:
      return EditorField::MajorChannel;
    case BoxTextField::kMinorCh:
      return EditorField::MinorChannel;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string LocalStamp(const platform::Clock& clock) {
  // yy % 100 keeps the last two digits of the year, so with each field in its usual range the
  // stamp is 12 digits, well inside the 32-byte buffer.
  const wire::Date_Time t = TESKTV::SCHEDULE::DateTimeOf(TESKTV::SCHEDULE::NowSeconds(clock));
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", t.yy % 100, t.mm, t.dd, t.hh, t.min, t.sec);
  return text;
}

QualityValues QualityOf(const TESKTV::SCHEDULE::QualityBlock& block) {
  return {block.bIsCbr, block.lVideoAverageBitRate, block.lVideoMaxBitRate, block.lVideoMinBitRate,
          block.lAudioBitRate};
}

void StoreQuality(TESKTV::SCHEDULE::QualityBlock& block, const QualityValues& quality) {
  block.bIsCbr = quality.bIsCbr;
  block.lVideoAverageBitRate = quality.lVideoAverageBitRate;
  block.lVideoMaxBitRate = quality.lVideoMaxBitRate;
  block.lVideoMinBitRate = quality.lVideoMinBitRate;
  block.lAudioBitRate = quality.lAudioBitRate;
}

ScheduleEditorModel::ScheduleEditorModel(const EditorContext& context)
    : ScheduleEditorModel(context, NewProgram(context)) {}

ScheduleEditorModel::ScheduleEditorModel(const EditorContext& context, const wire::SCHEDULE_PROGRAM_BOX& record)
    : ScheduleEditorModel(context, ScheduleProgram::FromBox(record)) {}

// recurrence_, times_ and split_ can read program_ here because program_ is declared before them.
// FillFromProgram runs last because it fills device_, which showMinor depends on.
ScheduleEditorModel::ScheduleEditorModel(const EditorContext& context, ScheduleProgram program)
    : context_(context),
      program_(std::move(program)),
      recurrence_(program_.GetInterval(), DayFlagsOf(program_)),
      times_(program_.GetStart(), program_.GetTimeLen()),
      split_(program_.GetSplitFile(), program_.GetSplitSize()) {
  FillFromProgram();
}

void ScheduleEditorModel::FillFromProgram() {
  const EditorPreferences preferences(context_.settings);
  device_ = ReadDeviceChannelSettings(context_.settings);

  // A stored source of 0 means none was chosen, so the saved default is used. A value not found in
  // kSourceEntries gives -1, which is clamped to index 0 (Composite).
  const int source = program_.GetInSource() != 0 ? program_.GetInSource() : preferences.DefaultInputSource();
  sourceIndex_ = std::max(0, IndexOfValue(kSourceEntries, source));
  // The same clamping applies here. An action not in the list, such as 2, selects index 0, so Save
  // would write Exit Application's value 4.
  afterRecordIndex_ = std::max(0, IndexOfValue(kAfterRecordEntries, program_.GetEAction()));

  name_ = !program_.GetDescription().empty() ? program_.GetDescription() : LocalStamp(context_.clock);
  major_ = !program_.GetMajorCh().empty() ? program_.GetMajorCh() : FormatMajorChannel(kFirstChannel, device_);
  // minor_ stays empty while the device hides the minor channel, and WrittenBack then writes an
  // empty minor channel.
  if (showMinor()) minor_ = !program_.GetMinorCh().empty() ? program_.GetMinorCh() : "1";

  folder_ = !program_.GetRecPath().empty() ? program_.GetRecPath() : preferences.DefaultSavePath();
  saveToFolder_ = folder_;

  // An average rate of 0 is taken to mean no quality has been set yet. The source defaults are
  // then stored in program_ at once, which also refreshes the disk row.
  if (program_.GetQuality().lVideoAverageBitRate == 0) {
    QualityValues values = quality();
    ApplySourceDefaults(values, selectedSource());
    StoreQualityValues(values);
  }
  RefreshDiskRow();
}

void ScheduleEditorModel::RefreshDiskRow() {
  // When DiskRowFor gives nothing, the previous row is kept.
  if (auto row = DiskRowFor(folder_, program_.GetQuality().lVideoAverageBitRate, context_.disks)) {
    diskRow_ = std::move(row);
  }
}

void ScheduleEditorModel::ChooseSource(int index) {
  if (index < 0 || index >= static_cast<int>(kSourceEntries.size())) return;
  sourceIndex_ = index;
  // Picking a source replaces the current rates with that source's defaults, so rates set earlier
  // in the dialog are lost.
  QualityValues values = quality();
  ApplySourceDefaults(values, selectedSource());
  StoreQualityValues(values);
}

void ScheduleEditorModel::ChooseAfterRecord(int index) {
  if (index >= 0 && index < static_cast<int>(kAfterRecordEntries.size())) afterRecordIndex_ = index;
}

void ScheduleEditorModel::ChooseFolder(std::string_view folder) {
  folder_ = std::string(folder);
  saveToFolder_ = folder_;
  RefreshDiskRow();
}

int ScheduleEditorModel::selectedSource() const {
  return sourceIndex_ >= 0 ? kSourceEntries[static_cast<std::size_t>(sourceIndex_)].value : 0;
}

QualityValues ScheduleEditorModel::quality() const { return QualityOf(program_.GetQuality()); }

void ScheduleEditorModel::QualityDialogClosed(const QualityValues& quality, bool ok) {
  QualityValues values = quality;
  if (ok) ApplyDerivedBounds(values, selectedSource());
  StoreQualityValues(values);
}

void ScheduleEditorModel::StoreQualityValues(const QualityValues& values) {
  // The whole block is read and written back, so its other fields keep their values; only the five
  // quality values are replaced.
  TESKTV::SCHEDULE::QualityBlock block = program_.GetQuality();
  StoreQuality(block, values);
  program_.SetQuality(block);
  // The recording time the disk holds depends on the rate.
  RefreshDiskRow();
}

EditorMessage ScheduleEditorModel::Warning(std::string text) const {
  return {context_.texts.Text("INFO", "INFO_PRODUCT_NAME"), std::move(text), MessageIcon::Exclamation};
}

std::optional<SaveResult> ScheduleEditorModel::CheckFields() const {
  const LanguageTable& texts = context_.texts;
  const auto fail = [](EditorMessage message, std::optional<EditorField> focus) {
    return SaveResult{false, std::move(message), focus};
  };
  if (name_.empty()) {
    return fail(Warning(texts.Text("WARN", "WARN_SCHEDULE_PROGRAM_NAME_EMPTY")), EditorField::Name);
  }
  // The digit test runs before the value test, so "12a" gets the enter-a-number message. "0"
  // passes the digit test and fails the channel-number test.
  if (!OnlyDigits(major_)) {
    return fail(Warning(texts.Text("MSG", "MSG_STR_WARN_ENTER_NUMER")), EditorField::MajorChannel);
  }
  if (EditInteger(major_) == 0) {
    return fail(Warning(texts.Text("WARN", "WARN_SCHEDULE_CHANNEL_NUMBER")), EditorField::MajorChannel);
  }
  // The minor channel is checked only when it is shown, and an empty one passes.
  if (showMinor() && !OnlyDigits(minor_)) {
    return fail(Warning(texts.Text("MSG", "MSG_STR_WARN_ENTER_NUMER")), EditorField::MinorChannel);
  }
  if (folder_.empty()) {
    return fail(Warning(texts.Text("WARN", "WARN_SCHEDULE_SAVE_FOLDER")), EditorField::Folder);
  }
  // The probe creates a file in the folder and removes it again, so every Save touches the disk.
  const FolderState state = ProbeFolder(folder_);
  if (state == FolderState::Missing) {
    return fail(Warning(texts.Text("WARN", "WARN_SCHEDULE_FOLDER_NOT_EXIST") + ": " + folder_), EditorField::Folder);
  }
  // Unlike Warning, this message takes its caption through LookupOrKey and has no icon.
  if (state == FolderState::NotWritable) {
    // A plain box; the focus stays where it is.
    return fail({texts.LookupOrKey("INFO", "INFO_PRODUCT_NAME"), texts.Text("WARN", "WARN_CHANGE_SAVEPATH_FAILED"),
                 MessageIcon::None},
                std::nullopt);
  }
  return std::nullopt;
}

ScheduleProgram ScheduleEditorModel::WrittenBack() const {
  // Works on a copy, so a refused Save leaves program_ unchanged. Fields the editor does not show
  // keep their values.
  ScheduleProgram program = program_;
  program.SetInSource(selectedSource());
  program.SetEAction(kAfterRecordEntries[static_cast<std::size_t>(afterRecordIndex_)].value);
  program.SetSplitFile(split_.splitfile());
  program.SetSplitSize(split_.splitsize());
  program.SetDescription(name_);
  program.SetMajorCh(major_);
  program.SetMinorCh(showMinor() ? minor_ : std::string());
  const std::int32_t interval = recurrence_.interval();
  program.SetInterval(interval);
  // A once schedule keeps whatever day flags program_ already held; the flags are overwritten only
  // for a weekly schedule.
  if (interval != TESKTV::SCHEDULE::kOnce) {
    const auto flags = recurrence_.dayFlags();
    for (int i = 0; i < RecurrenceBoxes::kDays; ++i) program.SetDayOfWeek(i, flags[static_cast<std::size_t>(i)]);
  }
  program.SetTiming(interval, times_.start(), times_.minutes());
  program.SetRecPath(folder_);
  return program;
}

SaveResult ScheduleEditorModel::Save() {
  // The field checks run first and the length check on the written copy second; program_ is
  // replaced only when both pass.
  if (auto failed = CheckFields()) return std::move(*failed);

  ScheduleProgram written = WrittenBack();
  // The record holds 255 units of a name or folder: refuse rather than
  // let the conversion cut what the user typed.
  const auto overlong = written.OverlongFields();
  if (!overlong.empty()) {
    const BoxTextField field = overlong.front();
    return SaveResult{
        false,
        Warning(WithNumber(context_.texts.Text("WARN", "WARN_SCHEDULE_TEXT_TOO_LONG"),
                           TESKTV::SCHEDULE::MaxUnitsOf(field))),
        FieldOf(field)};
  }
  program_ = std::move(written);

  // Only a successful Save writes the folder and source that FillFromProgram later reads as
  // defaults.
  const EditorPreferences preferences(context_.settings);
  preferences.WriteSavePath(folder_);
  preferences.WriteInputSource(selectedSource());
  return SaveResult{true, std::nullopt, std::nullopt};
}

EditorMessage ScheduleEditorModel::CancelQuestion() const {
  const LanguageTable& texts = context_.texts;
  return {texts.LookupOrKey("INFO", "INFO_PRODUCT_NAME"),
          texts.Text("MSG", "MSG_ABORT_SCHEDULE_MODIFICATION") + " " + texts.Text("MSG", "MSG_ASK_EXIT_PROGRAM"),
          MessageIcon::Question};
}

}  // namespace quorvane::scheduler
