/*
 * Keeps a DeviceList read from the registry and a parallel vector of Row values for the view: Fill
 * rereads the registry, and Show rebuilds the rows and drops a selection past their end. OnClick
 * sends remove-column clicks to Remove and state-column clicks on another row to MakeCurrent. Both
 * first check with StillListed that the registry's row-th subkey still has the shown name, and
 * reread the list when it does not. Remove asks through the prompts, removes the device, shifts
 * the remembered selection, then removes the device's schedules through the optional callback.
 * Every outcome is reported on the debug output.
 */
#include "devmanager/dialog/CKitrosterDlg.h"

#include "platform/debug/DebugOutput.h"

namespace quorvane::devmanager {

namespace {

void Note(const std::string& text) { platform::DebugOutput("Kitroster: " + text); }

}  // namespace

CKitrosterDlg::CKitrosterDlg(Services services)
    : services_(std::move(services)), list_(DeviceRegistry(services_.store)) {}

void CKitrosterDlg::OnInitDialog() { Fill(); }

void CKitrosterDlg::Fill() {
  list_.Fill();
  Show();
}

void CKitrosterDlg::Show() {
  rows_.clear();
  for (const DeviceRow& device : list_.rows()) {
    rows_.push_back(Row{device.name, device.current ? kImageCurrent : kImageNotCurrent, kImageRemove});
  }
  // With 3 rows left, a remembered selection of 3 becomes -1, meaning no row.
  if (lastSelected_ >= static_cast<int>(rows_.size())) lastSelected_ = -1;
}

std::string CKitrosterDlg::NameColumnTitle() const { return services_.texts.Text("LAB", "LAB_DEVICE_NAME"); }

std::array<int, 3> CKitrosterDlg::InitialColumnWidths(int listWidth) {
  std::array<int, 3> widths{};
  // For a 410-pixel list the widths truncate to 24, 352 and 24.
  for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = static_cast<int>(kColumnFractions[i] * listWidth);
  return widths;
}

std::optional<int> CKitrosterDlg::FitColumn0(int listWidth, int nameWidth, int removeWidth, bool rowsOverflow,
                                            int presentWidth) {
  // Only the first width is kept, so later calls fit against it even after the list resizes.
  if (!listWidth_) listWidth_ = listWidth;
  // Example: 410 - 352 - 24 - 5 = 29 when the rows fit; with overflow it is 410 - 352 - 24 - 22 =
  // 12.
  const int width = *listWidth_ - nameWidth - removeWidth - (rowsOverflow ? kOverflowAllowance : kFitAllowance);
  // A zero or negative result leaves column 0 as it is, and so does an unchanged width.
  if (width <= 0 || width == presentWidth) return std::nullopt;
  column0Width_ = width;
  return width;
}

void CKitrosterDlg::OnItemSelected(int row) {
  if (row >= 0 && row < static_cast<int>(rows_.size())) lastSelected_ = row;
}

void CKitrosterDlg::OnClick(int row, int column) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (column == kColumnRemove) {
    Remove(row);
  } else if (column == kColumnState && row != list_.currentIndex()) {
    MakeCurrent(row);
  }
  // The name column, and the mark of the current row, change nothing.
}

bool CKitrosterDlg::StillListed(int row) const {
  // Matching is by position: a failed enumeration, or a different name at that index, counts as a
  // change.
  const auto name =
      services_.store.EnumerateSubkeys(Hive::CurrentUser, kDeviceKeyPath, static_cast<std::uint32_t>(row));
  return name && *name == rows_[static_cast<std::size_t>(row)].name;
}

void CKitrosterDlg::MakeCurrent(int row) {
  // Another program may have changed the devices since the list was read:
  // the row would then name another device than the one clicked.
  if (!StillListed(row)) {
    Note("the device list changed; reading it again");
    Fill();
    return;
  }
  list_.SelectDevice(row);
  Show();
}

void CKitrosterDlg::Remove(int row) {
  // Without a current device nothing is removed and no question is shown.
  if (list_.currentIndex() < 0) return;
  MessageBoxModel question(MessageBoxVariant::DeviceManager, MessageBoxMode::YesNo);
  question.LoadButtonTexts(services_.texts);
  question.SetText(services_.texts.Text("LAB", "LAB_REMOVE_FROM_SCHEDULE_LIST"), kQuestionFontHeight);
  // Any result other than kMessageBoxAccepted leaves the list untouched.
  if (services_.prompts.Run(question) != kMessageBoxAccepted) return;

  // Checked after the answer, which may have taken a while.
  if (!StillListed(row)) {
    Note("the device list changed; nothing removed");
    Fill();
    return;
  }
  // The name is copied because Show rebuilds rows_ below.
  const std::string name = rows_[static_cast<std::size_t>(row)].name;
  const std::size_t before = list_.rows().size();
  (void)list_.RemoveDevice(row);
  // RemoveDevice's result is ignored; only an unchanged row count signals failure.
  if (list_.rows().size() == before) {
    Note("the device \"" + name + "\" could not be removed");
    return;
  }
  // This keeps the selection on the same device: with selection 3 and row 1 removed, the selection
  // becomes 2.
  if (lastSelected_ == row) {
    lastSelected_ = -1;
  } else if (lastSelected_ > row) {
    --lastSelected_;
  }
  Show();

  // An empty callback leaves the schedules in place.
  if (!services_.removeSchedules) return;
  const auto schedules = services_.removeSchedules(name);
  if (!schedules) {
    Note("schedules of \"" + name + "\" not removed: " + schedules.error().message);
    return;
  }
  // Example: "2 schedule(s) of "Box" removed; the service kept a b".
  std::string line = std::to_string(schedules->removed.size()) + " schedule(s) of \"" + name + "\" removed";
  if (!schedules->failed.empty()) {
    line += "; the service kept";
    for (const auto& id : schedules->failed) line += " " + id;
  }
  Note(line);
}

void CKitrosterDlg::OnAdd() {
  if (services_.tray.Exists()) {
    if (const platform::Status ran = services_.tray.RunWizard(); !ran.ok()) Note(ran.error().message);
    // The wizard may have registered a device; column 0 keeps its width.
    Fill();
    return;
  }
  const auto program = LearningWizardProgram(services_.store);
  if (!program) {
    // The error's message is written as is, without the Note prefix.
    platform::DebugOutput(program.error().message);
    return;
  }
  if (const platform::Status started = services_.starter.Start(*program, {kLearningWizardArgument});
      !started.ok()) {
    Note(started.error().message);
  }
}

}  // namespace quorvane::devmanager
