#pragma once
// The about box (template 100): the program's picture, "Kitroster,
// Version 1.0" and OK.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace quorvane::ui {

class AboutKitrosterDialog final : public QDialog {
  Q_OBJECT

 public:
  // The picture is the program icon below `dataFolder`'s icon theme; a
  // missing picture leaves its place empty.
  explicit AboutKitrosterDialog(const std::string& dataFolder, QWidget* parent = nullptr);

  QLabel* picture() const { return picture_; }
  QLabel* text() const { return text_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QLabel* picture_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace quorvane::ui
