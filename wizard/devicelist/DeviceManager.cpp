/*
 * Drives the tray's device list dialog over a DeviceList read from the settings store. Fill
 * rereads the list, and Show rebuilds the visible rows with a current or not-current image. Click
 * dispatches on the column that was hit. Remove asks the user, removes the device and then its
 * schedules. Add starts the wizard and flags a second reread for when the dialog is activated
 * again. rows_ and selected_ change only through Show and Click, so each change to list_ is
 * followed by Show to keep the two in step.
 */
#include "wizard/devicelist/DeviceManager.h"

#include "platform/debug/DebugOutput.h"

namespace quorvane::wizard {

DeviceManager::DeviceManager(Services services)
    : services_(std::move(services)), list_(DeviceRegistry(services_.store)) {}

void DeviceManager::Fill() {
  list_.Fill();
  Show();
}

void DeviceManager::Show() {
  rows_.clear();
  for (const DeviceRow& device : list_.rows()) {
    rows_.push_back(Row{device.name, device.current ? kImageCurrent : kImageNotCurrent});
  }
  // A selection past the new end is dropped; for example row 4 after the list shrank to 4 rows
  // becomes -1.
  if (selected_ >= static_cast<int>(rows_.size())) selected_ = -1;
}

void DeviceManager::Click(int row, int column) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) {
    // A click beside the rows keeps the earlier selection.
    return;
  }
  selected_ = row;
  // Clicking the mark of the device that is already current changes nothing. The row number is
  // used as the device index because rows_ mirrors list_.rows() in order.
  if (column == kColumnMark && row != list_.currentIndex()) {
    list_.SelectDevice(row);
    Show();
  } else if (column == kColumnRemove) {
    Remove(row);
  }
}

void DeviceManager::Remove(int row) {
  // With no current device nothing is removed, and the question is not even asked.
  if (list_.currentIndex() < 0) return;
  if (!services_.prompts.AskYesNo(services_.texts.Text("LAB", "LAB_REMOVE_FROM_SCHEDULE_LIST"))) return;
  // The name is copied before removal because the row is gone afterwards and the name is still
  // needed for the schedules and the messages.
  const std::string name = list_.rows()[static_cast<std::size_t>(row)].name;
  const std::size_t before = list_.rows().size();
  (void)list_.RemoveDevice(row);
  // Success is judged by the row count shrinking, since the call's own result is ignored.
  const bool removed = list_.rows().size() < before;
  selected_ = -1;
  Show();
  if (!removed) {
    lastMessage_ = "the device \"" + name + "\" could not be removed";
    platform::DebugOutput("Keywise: " + lastMessage_);
    return;
  }
  if (services_.schedules == nullptr) return;
  const auto schedules = services_.schedules->RemoveSchedulesOf(name);
  if (!schedules) {
    lastMessage_ = "schedules of \"" + name + "\" not removed: " + schedules.error().message;
    platform::DebugOutput("Keywise: " + lastMessage_);
  } else {
    lastMessage_ = std::to_string(*schedules) + " schedule(s) of \"" + name + "\" removed";
  }
}

void DeviceManager::Add() {
  if (!services_.startWizard || !services_.startWizard()) return;
  // The rows are read again; column 0 keeps its width.
  Fill();
  // The wizard may still be running after startWizard returns, so Activated reads the list once
  // more later.
  refillWhenActive_ = true;
}

bool DeviceManager::Activated() {
  if (!refillWhenActive_) return false;
  refillWhenActive_ = false;
  Fill();
  return true;
}

std::string DeviceManager::caption() const { return services_.texts.Text("LAB", "LAB_DEVICE_MANAGER"); }

std::string DeviceManager::nameColumnTitle() const { return services_.texts.Text("LAB", "LAB_DEVICE_NAME"); }

std::optional<int> DeviceManager::FitMarkColumn(int listWidth, int nameWidth, int removeWidth, bool rowsFitOnePage,
                                                int presentWidth) {
  // Example: a list 400 wide, a name column of 320 and a remove column of 30 give 400-320-30-5 =
  // 45 when the rows fit one page, and 400-320-30-22 = 28 with a scroll bar.
  const int width = listWidth - nameWidth - removeWidth - (rowsFitOnePage ? 5 : 22);
  if (width <= 0 || width == presentWidth) return std::nullopt;
  return width;
}

}  // namespace quorvane::wizard
