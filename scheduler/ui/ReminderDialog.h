#pragma once
// The Media Center reminder: a picture, a heading, the message, the
// "Never show this message again" box and OK.

#include <QDialog>
#include <string>

#include "scheduler/app/MediaCenterReminder.h"

class QCheckBox;

namespace quorvane::ui {

class ReminderDialog final : public QDialog {
  Q_OBJECT

 public:
  ReminderDialog(const scheduler::MediaCenterReminder::Texts& texts, const std::string& picturePath,
                 QWidget* parent = nullptr);
  bool neverShowAgain() const;
  QCheckBox* checkBox() const { return neverAgain_; }

 private:
  QCheckBox* neverAgain_ = nullptr;
};

}  // namespace quorvane::ui
