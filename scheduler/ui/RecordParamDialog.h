#pragma once
// The bit-rate dialog: shows the RecordParamModel and forwards the user's
// actions to it. The model decides every value; the view only keeps the
// slider, the edit box and the lists in step with it.

#include <QDialog>

#include "scheduler/quality/RecordParamModel.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace quorvane::ui {

class RecordParamDialog : public QDialog {
  Q_OBJECT

 public:
  // The model must outlive the dialog; Start() runs here.
  RecordParamDialog(scheduler::RecordParamModel& model, const scheduler::RecordParamTexts& texts,
                    QWidget* parent = nullptr);

  QComboBox* modeList() const { return mode_; }
  QComboBox* audioList() const { return audio_; }
  QSlider* slider() const { return slider_; }
  QLineEdit* averageEdit() const { return edit_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void Build(const scheduler::RecordParamTexts& texts);
  // Puts the model's slider range, position and edit text on screen
  // without echoing them back as user actions.
  void ShowSlider();
  void ShowEdit();
  void OnOk();

  scheduler::RecordParamModel& model_;
  QComboBox* mode_ = nullptr;
  QComboBox* audio_ = nullptr;
  QSlider* slider_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace quorvane::ui
