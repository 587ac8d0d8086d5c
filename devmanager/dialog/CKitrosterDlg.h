#pragma once
// The rules of Kitroster's device manager dialog (CKitrosterDlg): the list
// of the user's set-top boxes with the current one marked, a click on the
// mark column to make another box current, a click on the remove column to
// remove one (after the question, with its schedules), "+" to teach a new
// box with the learning wizard, and the width of the mark column. Every
// list operation reads the registry anew. The view shows rows() and
// lastSelectedRow() after each call.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/msgbox/MessageBoxModel.h"
#include "common/settings/DeviceRegistry.h"
#include "devmanager/dialog/LearningWizard.h"
#include "interface/client/DeviceSchedules.h"
#include "platform/process/ChildProcess.h"

namespace quorvane::devmanager {

// Shows the skinned message box modally and returns its result.
class KitrosterPrompts {
 public:
  virtual ~KitrosterPrompts() = default;
  virtual int Run(MessageBoxModel& box) = 0;
};

// Removes the schedules whose device is the given name.
using ScheduleRemoval =
    std::function<platform::Result<automation::DeviceSchedulesRemoved>(std::string_view device)>;

class CKitrosterDlg {
 public:
  static constexpr int kColumnState = 0;   // current / not current image
  static constexpr int kColumnName = 1;    // the device name
  static constexpr int kColumnRemove = 2;  // remove image
  static constexpr std::array<double, 3> kColumnFractions = {0.06, 0.86, 0.06};

  // Images of bitmap 129, each 23 pixels wide, white transparent.
  static constexpr int kImageRemove = 0;
  static constexpr int kImageNotCurrent = 1;
  static constexpr int kImageCurrent = 2;
  static constexpr int kImageWidth = 23;

  static constexpr int kQuestionFontHeight = 20;
  // What column 0 leaves of the list's width beside the other columns:
  // room for the vertical scroll bar and the borders, or the borders alone.
  static constexpr int kOverflowAllowance = 22;
  static constexpr int kFitAllowance = 5;

  struct Services {
    const SettingsStore& store;
    const LanguageTable& texts;
    KitrosterPrompts& prompts;
    LearningWizardTray& tray;
    platform::ProgramStarter& starter;
    ScheduleRemoval removeSchedules;  // empty: schedules stay
  };

  struct Row {
    std::string name;
    int stateImage = kImageNotCurrent;  // column 0
    int removeImage = kImageRemove;     // column 2
    bool operator==(const Row&) const = default;
  };

  explicit CKitrosterDlg(Services services);

  // Dialog initialisation: fills the list.
  void OnInitDialog();

  std::string NameColumnTitle() const;
  // The columns' widths before column 0 is fitted, for a list `listWidth`
  // pixels wide.
  static std::array<int, 3> InitialColumnWidths(int listWidth);
  // The new width of column 0, or nothing when it stays. The list width of
  // the first call is remembered and used from then on; a width is applied
  // only when positive and different from `presentWidth`, and remembered.
  std::optional<int> FitColumn0(int listWidth, int nameWidth, int removeWidth, bool rowsOverflow, int presentWidth);
  std::optional<int> rememberedListWidth() const { return listWidth_; }
  int column0Width() const { return column0Width_; }

  // The list selected `row`: it is the row shown selected from now on.
  // Clicks beside the rows (left, right or double) select nothing: the
  // view shows lastSelectedRow() selected again.
  void OnItemSelected(int row);
  // Left click at `row` (-1: no row) and `column`.
  void OnClick(int row, int column);
  // "+".
  void OnAdd();

  const std::vector<Row>& rows() const { return rows_; }
  int currentRow() const { return list_.currentIndex(); }
  int lastSelectedRow() const { return lastSelected_; }

 private:
  void Fill();
  void Show();
  void MakeCurrent(int row);
  void Remove(int row);
  // Whether the registry's row-th device is still the one the list shows.
  bool StillListed(int row) const;

  Services services_;
  DeviceList list_;
  std::vector<Row> rows_;
  int lastSelected_ = -1;
  std::optional<int> listWidth_;
  int column0Width_ = 0;
};

}  // namespace quorvane::devmanager
