#pragma once
// The skinned message box: a frameless dialog with the background picture
// stretched over it, the message in white and the buttons the model shows.
// It forwards clicks and closes to the model, which decides the result.

#include <QDialog>
#include <QImage>
#include <string>

#include "common/msgbox/MessageBoxModel.h"

class QLabel;
class QPushButton;

namespace quorvane::ui {

class MessageBoxView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 484;  // 605 x 485 scaled by 0.8
  static constexpr int kHeight = 388;

  // The background comes from the variant's installed picture. The model
  // must outlive the view.
  explicit MessageBoxView(MessageBoxModel& model, QWidget* parent = nullptr);
  // The background from `backgroundPath`; a missing or unreadable picture
  // gives the painted background.
  MessageBoxView(MessageBoxModel& model, const std::string& backgroundPath, QWidget* parent = nullptr);

  // Shows the box modally and returns the model's result (1 or 2).
  int Run();

  QPushButton* button(MessageBoxButton which) const;
  QLabel* messageLabel() const { return message_; }
  bool hasBackgroundPicture() const { return !background_.isNull(); }

  // Every way of dismissing a QDialog from outside ends here.
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void LoadBackground(const std::string& path);
  void BuildControls();
  void Finish(MessageBoxClose how);

  MessageBoxModel& model_;
  QImage background_;
  QLabel* message_ = nullptr;
  QPushButton* yes_ = nullptr;
  QPushButton* no_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace quorvane::ui
