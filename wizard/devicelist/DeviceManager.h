#pragma once
// The device list of the tray (CDeviceManager, dialog 183): the user's
// set-top boxes with the current one checked, a click on the box column
// to make another current, a click on the bin column to remove one (with
// its schedules, after the question), and "+" to teach a new box with the
// wizard. Every operation reads the registry anew.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/settings/DeviceRegistry.h"
#include "wizard/devicelist/ScheduleRemover.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane::wizard {

class DeviceManager {
 public:
  // Columns of the list and the images of bitmap 304.
  static constexpr int kColumnMark = 0;
  static constexpr int kColumnName = 1;
  static constexpr int kColumnRemove = 2;
  static constexpr double kColumnFractions[3] = {0.06, 0.86, 0.06};
  static constexpr int kImageBin = 0;
  static constexpr int kImageNotCurrent = 1;
  static constexpr int kImageCurrent = 2;
  static constexpr int kImageWidth = 23;

  struct Services {
    const SettingsStore& store;
    const LanguageTable& texts;
    WizardPrompts& prompts;
    // Removes the schedules of a removed device; null: they stay.
    ScheduleRemover* schedules = nullptr;
    // Asks the tray to run the wizard; false when there is no tray window.
    // It may return before the wizard ends: the list is read again then
    // and once more when the dialog is active again.
    std::function<bool()> startWizard;
  };

  struct Row {
    std::string name;
    int markImage = kImageNotCurrent;  // column 0
  };

  explicit DeviceManager(Services services);

  // Fills the list (OnInitDialog).
  void Fill();
  // A click on the list; row -1 when no row was hit.
  void Click(int row, int column);
  // "+".
  void Add();
  // The dialog became active again (a wizard closed over it); true when
  // the rows were read again.
  bool Activated();

  const std::vector<Row>& rows() const { return rows_; }
  int currentRow() const { return list_.currentIndex(); }
  // The row the list shows selected; -1 for none.
  int selectedRow() const { return selected_; }
  const std::string& lastMessage() const { return lastMessage_; }

  std::string caption() const;
  std::string nameColumnTitle() const;
  std::string closeText() const { return "Close"; }

  // Width of column 0 so that the three columns fill the list: the list
  // width less the other two columns and 22 pixels for a scroll bar when
  // the rows do not fit, 5 otherwise. Nothing when the result is not
  // positive or equals the present width.
  static std::optional<int> FitMarkColumn(int listWidth, int nameWidth, int removeWidth, bool rowsFitOnePage,
                                          int presentWidth);

 private:
  void Remove(int row);
  void Show();

  Services services_;
  DeviceList list_;
  std::vector<Row> rows_;
  int selected_ = -1;
  bool refillWhenActive_ = false;
  std::string lastMessage_;  // what happened to the schedules of the last removal
};

}  // namespace quorvane::wizard
