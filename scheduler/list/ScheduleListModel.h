#pragma once
// The schedule list window without its widgets: the rows as the service
// gives them (status icon, start, length, name, channel), the tooltips, the
// clock and "next" labels, sorting, the delete flows, the recording check
// and the window's saved column widths and placement.
//
// The view shows rows() and forwards what the user does; it re-reads the
// rows after every call that may change them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/clock/Clock.h"
#include "scheduler/client/CScheduleServEvent.h"
#include "scheduler/schedule/ScheduleProgram.h"
#include "scheduler/schedule/ScheduleService.h"

namespace quorvane::scheduler {

inline constexpr int kColumnCount = 5;
enum Column : int { kStatusColumn = 0, kStartColumn, kTotalColumn, kNameColumn, kChannelColumn };

// The status pictures in image-list order (index = position).
enum class StatusIcon : int {
  kNone = -1,
  kBefore1 = 0,
  kBefore2,
  kComing1,
  kComing2,
  kComingSerial1,
  kComingSerial2,
  kError1,
  kError2,
};
inline constexpr std::array<const char*, 8> kStatusIconFiles = {
    "before1.bmp", "before2.bmp", "coming1.bmp", "coming2.bmp",
    "comingSerial1.bmp", "comingSerial2.bmp", "error1.bmp", "error2.bmp"};

struct ListRow {
  std::string id;
  StatusIcon icon = StatusIcon::kNone;
  std::array<std::string, kColumnCount> texts;  // column 0 is empty
  bool valid = true;                             // failing rows are drawn in their own colour
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kInvalidRowText{224, 255, 255};
inline constexpr Rgb kSelectedRowText{0, 0, 255};

struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
};

class ScheduleListModel {
 public:
  ScheduleListModel(const platform::Clock& clock, const LanguageTable& texts, const SettingsStore& store,
                    std::string datePattern);

  // Null: no connection; every call to the service is skipped.
  void SetService(TESKTV::SCHEDULE::ScheduleService* service) { service_ = service; }

  // --- Rows --------------------------------------------------------------
  // Refills from the service in its order and selects the first row.
  void ShowDatas();
  const std::vector<ListRow>& rows() const { return rows_; }
  std::optional<int> selected() const { return selected_; }
  void Select(std::optional<int> row);
  bool UpdateAndDeleteEnabled() const { return selected_.has_value(); }
  // Re-reads every row's schedule and sets its icon (the 500 ms tick);
  // true when an icon changed.
  bool RefreshStatus();
  // A selected row's text colour, else a failing row's; nothing: the
  // list's own colour.
  std::optional<Rgb> RowTextColour(int row) const;

  // Sorts by a column's text; again on the same column reverses. The
  // status column does not sort.
  void SortByColumn(int column);
  std::optional<int> sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return ascending_; }

  // --- Texts -------------------------------------------------------------
  std::string HeaderText(int column) const;
  std::string ToolTipText(int row, int column) const;
  std::string ClockText() const;
  // Nothing when no schedule is valid: the label keeps what it shows.
  std::optional<std::string> NextText() const;
  std::string Title() const;

  // --- Deleting ----------------------------------------------------------
  struct Question {
    std::string caption;
    std::string text;
  };
  std::optional<Question> DeleteQuestion() const;  // nothing without a selection
  Question DeleteAllQuestion() const;
  // After the user said OK: deletes, refills and selects the row that took
  // the deleted one's place (or the new last row).
  void DeleteSelected();
  void DeleteAll();

  // --- The schedule being recorded ---------------------------------------
  // WM_SCHEDULE_ACTIVE: true when the check timer (30 s) must be armed.
  bool OnScheduleActive(ActiveProgram program);
  // The check timer fired.
  void OnRecordingCheckTimer();
  const ActiveProgram& activeProgram() const { return activeProgram_; }
  int activeItem() const { return activeItem_; }

  // --- Saved window state ------------------------------------------------
  // The default width of a column for its header's text width.
  static int DefaultColumnWidth(int column, int headerTextWidth);
  // The width to start with: the saved one unless missing or 0.
  int InitialColumnWidth(int column, int headerTextWidth) const;
  // Missing or 0: left and top keep `current`, width and height 640 x 480.
  WindowRect InitialWindowRect(const WindowRect& current) const;
  void SaveWindowState(const std::array<int, kColumnCount>& widths, const WindowRect& rect) const;

 private:
  std::optional<TESKTV::SCHEDULE::ScheduleProgram> ReadSchedule(const std::string& id) const;
  ListRow MakeRow(const std::string& id, TESKTV::SCHEDULE::ScheduleProgram program) const;
  StatusIcon IconOf(const TESKTV::SCHEDULE::ScheduleProgram& program, bool valid) const;
  bool IsValid(TESKTV::SCHEDULE::ScheduleProgram program) const;
  std::string DateTimeText(std::int64_t time, const char* timeFormat) const;
  void SelectionAfterDelete(int oldIndex);
  void Reload();

  const platform::Clock& clock_;
  const LanguageTable& texts_;
  const SettingsStore& store_;
  std::string datePattern_;
  TESKTV::SCHEDULE::ScheduleService* service_ = nullptr;
  std::vector<ListRow> rows_;
  // The schedule of each row as last read, for the "next" label.
  std::vector<TESKTV::SCHEDULE::ScheduleProgram> programs_;
  std::optional<int> selected_;
  std::optional<int> sortColumn_;
  bool ascending_ = true;
  ActiveProgram activeProgram_;
  int activeItem_ = -1;
};

}  // namespace quorvane::scheduler
