/*
 * Builds the modal Media Center reminder from its texts and a skin picture. The picture sits on
 * the left; the heading, message and check box sit on the right, above a lone OK button. The
 * caller reads the box through neverShowAgain after the dialog closes.
 */
#include "scheduler/ui/ReminderDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/SkinBitmap.h"

namespace quorvane::ui {

ReminderDialog::ReminderDialog(const scheduler::MediaCenterReminder::Texts& texts, const std::string& picturePath,
                               QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromStdString(texts.caption));
  setAccessibleName(windowTitle());
  setModal(true);

  auto* picture = new QLabel(this);
  picture->setAccessibleName(QStringLiteral("Information"));
  // If the picture cannot be loaded, the label stays empty and the texts still show.
  if (auto image = LoadSkinBitmap(picturePath); image.ok()) {
    QPixmap pixmap = QPixmap::fromImage(*image);
    // Pixels of pure magenta (255, 0, 255) are masked out, so the dialog's background shows
    // through them.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
    picture->setPixmap(pixmap);
  }
  picture->setAlignment(Qt::AlignTop);

  auto* heading = new QLabel(QString::fromStdString(texts.heading), this);
  heading->setTextFormat(Qt::PlainText);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setAccessibleName(heading->text());

  auto* message = new QLabel(QString::fromStdString(texts.message), this);
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setMinimumWidth(360);
  message->setAccessibleName(message->text());

  neverAgain_ = new QCheckBox(QString::fromStdString(texts.checkBox), this);
  neverAgain_->setAccessibleName(neverAgain_->text());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(heading);
  text->addWidget(message);
  text->addSpacing(8);
  text->addWidget(neverAgain_);
  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

// Reads the box's current state, so it gives the user's answer after exec returns.
bool ReminderDialog::neverShowAgain() const { return neverAgain_->isChecked(); }

}  // namespace quorvane::ui
