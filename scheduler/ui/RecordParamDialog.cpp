/*
 * Runs the modal bit-rate dialog over a RecordParamModel owned by the caller. The constructor
 * starts the model, builds the widgets and puts the model's values on screen. Each user action
 * goes to the model first. Then only the widgets the action did not come from are redrawn from it,
 * so a value being typed or dragged is not overwritten. OK tells the model before closing; Cancel
 * closes without telling it.
 */
#include "scheduler/ui/RecordParamDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Captions are plain text, so a '<' or '&' in a looked-up text shows as written.
QLabel* MakeLabel(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(Q(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

RecordParamDialog::RecordParamDialog(scheduler::RecordParamModel& model, const scheduler::RecordParamTexts& texts,
                                     QWidget* parent)
    : QDialog(parent), model_(model) {
  setModal(true);
  // Start runs before Build and before the indexes are set, so every widget reads the started
  // model.
  model_.Start();
  Build(texts);
  {
    // The blockers keep the first index settings from reaching the handlers as if the user had
    // chosen them.
    const QSignalBlocker modeBlock(mode_);
    const QSignalBlocker audioBlock(audio_);
    mode_->setCurrentIndex(model_.modeIndex());
    audio_->setCurrentIndex(model_.audioIndex());
  }
  ShowSlider();
  ShowEdit();
}

void RecordParamDialog::Build(const scheduler::RecordParamTexts& texts) {
  setWindowTitle(Q(texts.title));
  setAccessibleName(Q(texts.title));

  auto* video = new QGroupBox(Q(texts.video), this);
  video->setAccessibleName(Q(texts.video));
  mode_ = new QComboBox(video);
  mode_->setObjectName(QStringLiteral("videoMode"));
  mode_->addItem(Q(texts.variable), scheduler::RecordParamModel::kModeVariable);
  mode_->addItem(Q(texts.constant), scheduler::RecordParamModel::kModeConstant);
  mode_->setAccessibleName(Q(texts.video + " " + texts.mode));
  slider_ = new QSlider(Qt::Horizontal, video);
  slider_->setObjectName(QStringLiteral("averageSlider"));
  slider_->setAccessibleName(Q(texts.average));
  slider_->setSingleStep(100);
  slider_->setPageStep(1000);
  slider_->setMinimumWidth(220);
  edit_ = new QLineEdit(video);
  edit_->setObjectName(QStringLiteral("averageEdit"));
  edit_->setAccessibleName(Q(texts.average + " (" + texts.kbps + ")"));
  edit_->setMaxLength(6);
  edit_->setFixedWidth(64);
  edit_->setAlignment(Qt::AlignRight);

  auto* videoMode = MakeLabel(texts.mode, video);
  auto* average = MakeLabel(texts.average, video);
  auto* videoGrid = new QGridLayout(video);
  videoGrid->addWidget(videoMode, 0, 0);
  videoGrid->addWidget(mode_, 0, 1, 1, 3);
  videoGrid->addWidget(average, 1, 0);
  videoGrid->addWidget(slider_, 1, 1);
  videoGrid->addWidget(edit_, 1, 2);
  videoGrid->addWidget(MakeLabel(texts.kbps, video), 1, 3);
  videoGrid->setColumnStretch(1, 1);

  auto* audio = new QGroupBox(Q(texts.audio), this);
  audio->setAccessibleName(Q(texts.audio));
  audio_ = new QComboBox(audio);
  audio_->setObjectName(QStringLiteral("audioRate"));
  audio_->setAccessibleName(Q(texts.audio + " " + texts.mode));
  for (std::size_t i = 0; i < texts.audioEntries.size(); ++i) {
    // Entry i of the texts gets kAudioRates[i].code as its item data, so the text list and the
    // rate table are matched by position.
    audio_->addItem(Q(texts.audioEntries[i]), scheduler::kAudioRates[i].code);
  }
  auto* audioMode = MakeLabel(texts.mode, audio);
  auto* audioGrid = new QGridLayout(audio);
  audioGrid->addWidget(audioMode, 0, 0);
  audioGrid->addWidget(audio_, 0, 1);
  audioGrid->setColumnStretch(1, 1);

  // The lists of both groups start at the same place.
  const int labelWidth = std::max({videoMode->sizeHint().width(), average->sizeHint().width(),
                                   audioMode->sizeHint().width()});
  // Each caption of both groups gets the widest hint: hints of 40, 55 and 38 pixels give all three
  // 55.
  for (QLabel* label : {videoMode, average, audioMode}) label->setMinimumWidth(labelWidth);

  ok_ = new QPushButton(Q(texts.ok), this);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setAccessibleName(Q(texts.ok));
  ok_->setDefault(true);
  cancel_ = new QPushButton(Q(texts.cancel), this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  cancel_->setAccessibleName(Q(texts.cancel));
  // Part of the layout but never shown: changes apply on OK.
  auto* apply = new QPushButton(Q(texts.apply), this);
  apply->setObjectName(QStringLiteral("apply"));
  apply->setAccessibleName(Q(texts.apply));
  apply->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(video);
  layout->addWidget(audio);
  layout->addLayout(buttons);
  // The window takes the layout's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A new mode can change the slider's range and position and the edit text, so both are redrawn.
  connect(mode_, &QComboBox::activated, this, [this](int index) {
    model_.ChangeMode(index);
    ShowSlider();
    ShowEdit();
  });
  connect(audio_, &QComboBox::activated, this, [this](int index) { model_.SelectAudio(index); });
  // Dragging redraws only the edit, because the slider already shows the position.
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    model_.MoveSlider(position);
    ShowEdit();
  });
  // Typing redraws only the slider, so the text being typed is left alone. textEdited comes only
  // from the user, so ShowEdit's setText does not return here.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.EditChanged(text.toStdString());
    ShowSlider();
  });
  connect(ok_, &QPushButton::clicked, this, &RecordParamDialog::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void RecordParamDialog::ShowSlider() {
  // Both setRange, which can clamp the value, and setValue can emit valueChanged. The blocker
  // keeps those from reaching MoveSlider.
  const QSignalBlocker block(slider_);
  slider_->setRange(model_.sliderMinimum(), model_.sliderMaximum());
  slider_->setValue(model_.position());
}

void RecordParamDialog::ShowEdit() {
  const QString text = Q(model_.editText());
  // An equal text is skipped, which keeps the cursor and undo history that setText would reset.
  if (edit_->text() == text) return;
  const QSignalBlocker block(edit_);
  edit_->setText(text);
}

void RecordParamDialog::OnOk() {
  // The model records the values before accept, so they are committed once exec returns Accepted.
  model_.Ok();
  accept();
}

}  // namespace quorvane::ui
