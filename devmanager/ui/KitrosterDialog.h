#pragma once
// Kitroster's device manager on the screen (template 102, "Device
// Manager"): "+", the device list with the current-device mark, the name
// and the remove mark, and Close. Every click goes to CKitrosterDlg, which
// decides; the dialog then shows the model's rows and selection. The
// removal question is the skinned message box of the device manager.

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "devmanager/app/CKitrosterApp.h"
#include "devmanager/dialog/CKitrosterDlg.h"
#include "devmanager/ui/WaitingWizardTray.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorvane::ui {

class KitrosterDialog final : public QDialog, private devmanager::KitrosterPrompts {
  Q_OBJECT

 public:
  // Pictures come from `dataFolder` (<prefix>/share/quorvane or the build
  // tree's). The app must outlive the dialog.
  KitrosterDialog(devmanager::CKitrosterApp& app, std::string dataFolder, QWidget* parent = nullptr);
  ~KitrosterDialog() override;

  devmanager::CKitrosterDlg& model() { return *model_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* closeButton() const { return close_; }
  QLineEdit* editor() const { return editor_; }
  QAction* aboutAction() const { return about_; }
  bool hasImages() const { return !images_[0].isNull(); }

  // Shows the about box modally.
  void ShowAbout();

  // While "+" waits for the wizard the dialog cannot be closed.
  void reject() override;

 protected:
  // Clicks beside the rows, and the keys that stand for clicks.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int Run(MessageBoxModel& box) override;
  void BuildControls();
  void LoadImages();
  void FitColumns();
  bool RowsOverflow() const;
  // Shows the model's rows and its selected row.
  void Render();

  devmanager::CKitrosterApp& app_;
  std::string dataFolder_;
  WaitingWizardTray tray_;
  std::unique_ptr<devmanager::CKitrosterDlg> model_;
  std::array<QIcon, 3> images_;  // remove mark, not current, current
  QPushButton* add_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QPushButton* close_ = nullptr;
  QAction* about_ = nullptr;
};

}  // namespace quorvane::ui
