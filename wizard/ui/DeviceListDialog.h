#pragma once
// The device list on the screen (dialog 183, "Device Manager"): "+" to
// teach another box, the list with the current-box mark, the name and the
// bin, and Close. Clicks go to the model, which decides what they do.

#include <QDialog>
#include <QIcon>
#include <array>
#include <memory>

#include "wizard/devicelist/DeviceManager.h"
#include "wizard/ui/WizardContext.h"

class QPushButton;
class QTreeWidget;

namespace quorvane::ui {

class DeviceListDialog final : public QDialog {
  Q_OBJECT

 public:
  // `schedules` removes the schedules of a removed box (null: they stay);
  // the dialog keeps it.
  DeviceListDialog(KeywiseContext& context, std::unique_ptr<wizard::ScheduleRemover> schedules,
                   QWidget* parent = nullptr);

  wizard::DeviceManager& model() { return *model_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* closeButton() const { return close_; }
  // Shows the model's rows again.
  void Refresh();

 protected:
  void changeEvent(QEvent* event) override;
  // The columns follow the list's width.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadImages(const std::string& dataFolder);
  void FitColumns();

  std::unique_ptr<wizard::ScheduleRemover> schedules_;
  std::unique_ptr<wizard::DeviceManager> model_;
  std::array<QIcon, 3> images_;  // bin, empty box, check mark
  QPushButton* add_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace quorvane::ui
