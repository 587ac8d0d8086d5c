/*
 * Holds the schedule list's contents for the list window. rows_ keeps the shown texts, validity
 * and icon, and programs_ keeps the matching schedules at the same indices; ShowDatas refills both
 * from the service. RefreshStatus updates icons and validity in place. SortByColumn reorders both
 * vectors together. The selection and the active recording row are row indices, so every reload or
 * reorder must set them again, by ID when sorting. Most calls do nothing when there is no service.
 * Column widths and the window rectangle are kept per user under the ScheduleMonitor key.
 */
#include "scheduler/list/ScheduleListModel.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/base/HResult.h"
#include "platform/debug/DebugOutput.h"
#include "scheduler/list/DateFormat.h"
#include "scheduler/schedule/ActiveRecording.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace quorvane::scheduler {

using TESKTV::SCHEDULE::ScheduleProgram;

namespace {

constexpr std::string_view kMonitorKey = "Software\\Quorvane\\Velmora Scheduler\\ScheduleMonitor";
constexpr std::array<const char*, kColumnCount> kWidthValues = {
    "ColumnWidthStatus", "ColumnWidthStartTime", "ColumnWidthTotalTime", "ColumnWidthProgramName",
    "ColumnWidthChannel"};
constexpr std::array<const char*, kColumnCount> kHeaderKeys = {"", "LAB_START_TIME", "LAB_TOTAL_TIME",
                                                               "LAB_PROGRAM_NAME", "LAB_RECORD_CHANNEL"};
// Indexed by column, with the status column first. Its 31 is also returned for any column out of
// range.
constexpr std::array<int, kColumnCount> kDefaultWidths = {31, 170, 105, 200, 80};
constexpr int kDefaultWindowWidth = 640;
constexpr int kDefaultWindowHeight = 480;
// A cell's tooltip holds at most this many characters.
constexpr std::size_t kMaxToolTipChars = 80;

std::string CutToCharacters(std::string text, std::size_t characters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    // The cut falls at the lead byte of the first character past the limit, so a multi-byte
    // character is never split. A text of at most `characters` characters comes back unchanged.
    if (count++ == characters) {
      text.resize(i);
      break;
    }
  }
  return text;
}

std::string DurationText(std::int32_t minutes) {
  char text[32];
  // Neither part is padded. Example: 125 minutes gives "2:5", and 60 gives "1:0".
  std::snprintf(text, sizeof text, "%d:%d", minutes / 60, minutes % 60);
  return text;
}

std::string ChannelText(const ScheduleProgram& program) {
  // Example: major "12" and minor "3" give "12.3". Without a minor channel only the major text is
  // shown.
  if (program.GetMinorCh().empty()) return program.GetMajorCh();
  return program.GetMajorCh() + "." + program.GetMinorCh();
}

}  // namespace

ScheduleListModel::ScheduleListModel(const platform::Clock& clock, const LanguageTable& texts,
                                     const SettingsStore& store, std::string datePattern)
    : clock_(clock), texts_(texts), store_(store), datePattern_(std::move(datePattern)) {}

std::optional<ScheduleProgram> ScheduleListModel::ReadSchedule(const std::string& id) const {
  if (service_ == nullptr) return std::nullopt;
  auto reply = service_->GetScheduleProgram2(id);
  // A failed call, a failing HRESULT and a reply without a box all give nothing.
  if (!reply.ok() || platform::Failed(reply->hr) || !reply->box) return std::nullopt;
  return ScheduleProgram::FromBox(*reply->box);
}

bool ScheduleListModel::IsValid(ScheduleProgram program) const { return program.Validate(clock_, texts_); }

StatusIcon ScheduleListModel::IconOf(const ScheduleProgram& program, bool valid) const {
  switch (program.GetRecordStatus()) {
    case TESKTV::SCHEDULE::kStatusRecording:
      // A schedule with recording status shows kComing2 while it records now, and kBefore1
      // otherwise.
      return program.IsRecordingNow(clock_) ? StatusIcon::kComing2 : StatusIcon::kBefore1;
    case TESKTV::SCHEDULE::kStatusFailed:
      return StatusIcon::kError1;
    default:
      // Validity is only checked for the other statuses. A valid repeating schedule (interval not
      // 0) gets the series icon.
      if (!valid) return StatusIcon::kError1;
      return program.GetInterval() != 0 ? StatusIcon::kComingSerial2 : StatusIcon::kNone;
  }
}

std::string ScheduleListModel::DateTimeText(std::int64_t time, const char* timeFormat) const {
  // The time format is appended to the date pattern. Example: "%#m/%#d/%Y" with " %H:%M:%S" gives
  // "%#m/%#d/%Y %H:%M:%S".
  return FormatLocalTime(datePattern_ + timeFormat, time);
}

ListRow ScheduleListModel::MakeRow(const std::string& id, ScheduleProgram program) const {
  ListRow row;
  row.id = id;
  row.valid = IsValid(program);
  row.icon = IconOf(program, row.valid);
  row.texts[kStartColumn] = DateTimeText(program.NextOccurrence(0, clock_), " %H:%M:%S");
  row.texts[kTotalColumn] = DurationText(program.GetTimeLen());
  row.texts[kNameColumn] = program.GetDescription();
  row.texts[kChannelColumn] = ChannelText(program);
  return row;
}

void ScheduleListModel::ShowDatas() {
  platform::DebugOutput("[ENTRY]CSkinSchedulesMgt::ShowDatas");
  // Without a service the old rows, selection and sort stay as they were.
  if (service_ == nullptr) return;
  rows_.clear();
  programs_.clear();
  selected_.reset();
  sortColumn_.reset();
  // A reload forgets the sort: rows come back in the service's order, and the next sort of any
  // column starts ascending.
  ascending_ = true;
  auto count = service_->GetScheduleProgramNum();
  if (count.ok() && platform::Succeeded(count->hr)) {
    for (std::int32_t j = 0; j < count->nNum; ++j) {
      auto reply = service_->GetScheduleProgramEx2(j);
      // A schedule whose fetch fails is skipped. Row numbers then no longer match the service's
      // indices, which is why rows keep the schedule ID.
      if (!reply.ok() || platform::Failed(reply->hr) || !reply->box) continue;
      ScheduleProgram program = ScheduleProgram::FromBox(*reply->box);
      rows_.push_back(MakeRow(program.GetID(), program));
      programs_.push_back(std::move(program));
    }
  }
  // The first row is selected after every reload that finds rows.
  if (!rows_.empty()) selected_ = 0;
  // The active row is a row number: it no longer names the same schedule.
  activeItem_ = -1;
}

void ScheduleListModel::Select(std::optional<int> row) {
  // Any out-of-range row clears the selection instead of keeping an index past the end.
  if (row && (*row < 0 || *row >= static_cast<int>(rows_.size()))) row.reset();
  selected_ = row;
}

bool ScheduleListModel::RefreshStatus() {
  if (service_ == nullptr || rows_.empty()) return false;
  // Every row's record at once: the tick runs twice a second.
  std::vector<std::string> ids;
  for (const ListRow& row : rows_) ids.push_back(row.id);
  auto replies = service_->GetSchedulePrograms2(ids);
  // A reply count that differs from the row count cannot be matched to rows, so nothing is
  // updated.
  if (!replies.ok() || replies->size() != rows_.size()) return false;
  bool changed = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const automation::BoxReply& reply = (*replies)[i];
    // A row whose reply failed keeps its last icon, validity and schedule.
    if (platform::Failed(reply.hr) || !reply.box) continue;
    std::optional<ScheduleProgram> program = ScheduleProgram::FromBox(*reply.box);
    const bool valid = IsValid(*program);
    const StatusIcon icon = IconOf(*program, valid);
    // Only icon and validity are compared. Start, length, name and channel texts are not rebuilt
    // here, so a true result asks for a repaint, not a reload.
    changed = changed || icon != rows_[i].icon || valid != rows_[i].valid;
    rows_[i].icon = icon;
    rows_[i].valid = valid;
    programs_[i] = std::move(*program);
  }
  return changed;
}

std::optional<Rgb> ScheduleListModel::RowTextColour(int row) const {
  // The selected row's colour wins over the invalid row's colour.
  if (selected_ == row) return kSelectedRowText;
  if (row >= 0 && row < static_cast<int>(rows_.size()) && !rows_[row].valid) return kInvalidRowText;
  return std::nullopt;
}

void ScheduleListModel::SortByColumn(int column) {
  // The status column holds only an icon and cannot be sorted.
  if (column <= kStatusColumn || column >= kColumnCount) return;
  // Sorting the same column again flips the direction, and any other column starts ascending.
  ascending_ = sortColumn_ == column ? !ascending_ : true;
  sortColumn_ = column;
  const std::optional<std::string> selectedId =
      selected_ ? std::optional<std::string>(rows_[*selected_].id) : std::nullopt;
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  // Rows are compared by their shown text, byte by byte, and the stable sort keeps equal texts in
  // their old order. With "%#m/%#d/%Y", "10/1/2024" sorts before "9/30/2024".
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::string& left = rows_[a].texts[column];
    const std::string& right = rows_[b].texts[column];
    return ascending_ ? left < right : right < left;
  });
  const std::optional<std::string> activeId =
      activeItem_ >= 0 ? std::optional<std::string>(rows_[activeItem_].id) : std::nullopt;
  std::vector<ListRow> rows;
  std::vector<ScheduleProgram> programs;
  for (std::size_t i : order) {
    rows.push_back(std::move(rows_[i]));
    programs.push_back(std::move(programs_[i]));
  }
  rows_ = std::move(rows);
  programs_ = std::move(programs);
  selected_.reset();
  activeItem_ = -1;
  // Selection and active row are found again by ID. A row whose ID was not found ends with no
  // selection or no active row.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (selectedId && rows_[i].id == *selectedId) selected_ = static_cast<int>(i);
    if (activeId && rows_[i].id == *activeId) activeItem_ = static_cast<int>(i);
  }
}

std::string ScheduleListModel::HeaderText(int column) const {
  if (column <= kStatusColumn || column >= kColumnCount) return "";
  return texts_.Text("LAB", kHeaderKeys[column]);
}

std::string ScheduleListModel::ToolTipText(int row, int column) const {
  platform::DebugOutput("[Entry] CSkinSchedulesMgt::GetToolTipText");
  if (row < 0 || row >= static_cast<int>(rows_.size())) return "";
  // Each tooltip reads the schedule from the service again instead of using programs_, so it shows
  // the service's current status.
  auto program = ReadSchedule(rows_[row].id);
  if (!program) return "";
  std::string text;
  if (column == kStatusColumn) {
    switch (program->GetRecordStatus()) {
      case TESKTV::SCHEDULE::kStatusRecording:
        text = texts_.Text("LAB", program->IsRecordingNow(clock_) ? "LAB_RECORDING" : "LAB_DONE");
        break;
      case TESKTV::SCHEDULE::kStatusFailed:
        text = texts_.Text("LAB", "LAB_FAILED");
        break;
      default:
        if (!IsValid(*program)) {
          text = texts_.Text("LAB", "LAB_FAILED");
        } else if (program->GetInterval() != 0) {
          text = texts_.Text("LAB", "LAB_SERIES_RECORDING");
        }
    }
  } else if (column == kStartColumn) {
    // The end is the next occurrence plus the length. Example: a 20:00 start with 90 minutes ends
    // at 21:30.
    const std::int64_t end = program->NextOccurrence(0, clock_) + std::int64_t{program->GetTimeLen()} * 60;
    text = texts_.Text("LAB", "MSG_RECORD_END_AT") + " : " + DateTimeText(end, " %H:%M:%S");
  }
  return CutToCharacters(std::move(text), kMaxToolTipChars);
}

std::string ScheduleListModel::ClockText() const {
  return DateTimeText(TESKTV::SCHEDULE::NowSeconds(clock_), " %H:%M:%S");
}

std::optional<std::string> ScheduleListModel::NextText() const {
  const std::int64_t now = TESKTV::SCHEDULE::NowSeconds(clock_);
  std::optional<std::int64_t> next;
  // The validity of each row as the last refresh found it.
  for (std::size_t i = 0; i < programs_.size(); ++i) {
    // Rows found invalid are never named as the next recording.
    if (!rows_[i].valid) continue;
    const ScheduleProgram& program = programs_[i];
    const std::int64_t occurrence = program.NextOccurrence(0, clock_);
    // The first valid row's occurrence seeds the result. Later rows replace it only when they lie
    // after now and before it.
    if (!next || (occurrence > now && occurrence < *next)) next = occurrence;
  }
  if (!next) return std::nullopt;
  return texts_.Text("LAB", "LAB_NEXT_TIME") + " " + texts_.Text("LAB", "LAB_COLON") + " " +
         DateTimeText(*next, " %H:%M");
}

std::string ScheduleListModel::Title() const { return texts_.Text("INFO", "INFO_BRIEF_VELMORA_SCHEDULER"); }

std::optional<ScheduleListModel::Question> ScheduleListModel::DeleteQuestion() const {
  if (!selected_) return std::nullopt;
  return Question{texts_.Text("INFO", "INFO_PRODUCT_NAME"),
                  texts_.Text("LAB", "LAB_DEL_SCHEDULE") + ":\"" + rows_[*selected_].texts[kNameColumn] + "\""};
}

ScheduleListModel::Question ScheduleListModel::DeleteAllQuestion() const {
  return Question{texts_.Text("INFO", "INFO_PRODUCT_NAME"), texts_.Text("LAB", "LAB_DEL_ALL_SCHEDULE")};
}

void ScheduleListModel::Reload() { ShowDatas(); }

void ScheduleListModel::SelectionAfterDelete(int oldIndex) {
  if (rows_.empty()) {
    selected_.reset();
    return;
  }
  // The old index is clamped to the last row. Example: deleting row 4 of 5 leaves 4 rows, and row
  // 3 is selected.
  selected_ = std::min(oldIndex, static_cast<int>(rows_.size()) - 1);
}

void ScheduleListModel::DeleteSelected() {
  if (!selected_ || service_ == nullptr) return;
  const int oldIndex = *selected_;
  (void)service_->DelScheduleProgram(rows_[oldIndex].id);
  Reload();
  SelectionAfterDelete(oldIndex);
}

void ScheduleListModel::DeleteAll() {
  if (service_ == nullptr) return;
  // With no selection, the selection after the reload falls back to row 0 if any rows remain.
  const int oldIndex = selected_.value_or(0);
  // Only the schedules shown in the list are deleted, and each result is ignored.
  for (const ListRow& row : rows_) (void)service_->DelScheduleProgram(row.id);
  Reload();
  SelectionAfterDelete(oldIndex);
}

bool ScheduleListModel::OnScheduleActive(ActiveProgram program) {
  if (!program) return false;
  // The program is kept even when no row matches it, so the recording check timer still checks it.
  activeProgram_ = std::move(program);
  std::vector<std::string> ids;
  for (const ListRow& row : rows_) ids.push_back(row.id);
  const std::optional<int> row = TESKTV::SCHEDULE::FindRecordingRow(service_, ids, *activeProgram_);
  if (!row) return false;
  // The match is a row number, and ShowDatas and SortByColumn have to set it again.
  activeItem_ = *row;
  return true;
}

void ScheduleListModel::OnRecordingCheckTimer() {
  if (!activeProgram_) return;
  std::optional<std::string_view> rowId;
  // Out of range, the recording check runs without a row ID.
  if (activeItem_ >= 0 && activeItem_ < static_cast<int>(rows_.size())) rowId = rows_[activeItem_].id;
  const auto check = TESKTV::SCHEDULE::CheckRecordingFile(service_, activeProgram_.get(), rowId);
  // Once the check asks for a reset, both the row and the program are dropped, and the timer then
  // does nothing until the next active schedule.
  if (check.ResetsActive()) {
    activeItem_ = -1;
    activeProgram_.reset();
  }
}

int ScheduleListModel::DefaultColumnWidth(int column, int headerTextWidth) {
  if (column <= kStatusColumn || column >= kColumnCount) return kDefaultWidths[kStatusColumn];
  // The header text's width wins when it reaches the default. Example: column 1 with a 180-wide
  // header gets 180, and with a 120-wide header gets 170.
  return headerTextWidth > kDefaultWidths[column] - 1 ? headerTextWidth : kDefaultWidths[column];
}

int ScheduleListModel::InitialColumnWidth(int column, int headerTextWidth) const {
  if (column > kStatusColumn && column < kColumnCount) {
    const auto saved = store_.ReadDword(Hive::CurrentUser, kMonitorKey, kWidthValues[column]);
    // A saved width of 0 counts as unset, so the default is used.
    if (saved && *saved != 0) return static_cast<int>(*saved);
  }
  return DefaultColumnWidth(column, headerTextWidth);
}

WindowRect ScheduleListModel::InitialWindowRect(const WindowRect& current) const {
  auto read = [&](const char* name) -> std::optional<int> {
    const auto value = store_.ReadDword(Hive::CurrentUser, kMonitorKey, name);
    if (!value || *value == 0) return std::nullopt;
    // Positions are stored as DWORDs and read back through int32, so a saved left of -8
    // (0xFFFFFFF8) returns as -8. A stored 0 counts as unset: left and top then keep their current
    // values, and width and height fall back to 640 by 480.
    return static_cast<int>(static_cast<std::int32_t>(*value));
  };
  return WindowRect{read("WindowPosLeft").value_or(current.left), read("WindowPosTop").value_or(current.top),
                    read("WindowPosWidth").value_or(kDefaultWindowWidth),
                    read("WindowPosHeight").value_or(kDefaultWindowHeight)};
}

void ScheduleListModel::SaveWindowState(const std::array<int, kColumnCount>& widths, const WindowRect& rect) const {
  for (int column = 0; column < kColumnCount; ++column) {
    // The status column's width is written as well, though InitialColumnWidth never reads it back.
    store_.WriteDword(Hive::CurrentUser, kMonitorKey, kWidthValues[column], static_cast<std::uint32_t>(widths[column]));
  }
  store_.WriteDword(Hive::CurrentUser, kMonitorKey, "WindowPosLeft", static_cast<std::uint32_t>(rect.left));
  store_.WriteDword(Hive::CurrentUser, kMonitorKey, "WindowPosTop", static_cast<std::uint32_t>(rect.top));
  store_.WriteDword(Hive::CurrentUser, kMonitorKey, "WindowPosWidth", static_cast<std::uint32_t>(rect.width));
  store_.WriteDword(Hive::CurrentUser, kMonitorKey, "WindowPosHeight", static_cast<std::uint32_t>(rect.height));
}

}  // namespace quorvane::scheduler
