/*
 * Builds the fixed-size about box from template 100's dialog-unit rectangles, each converted to
 * pixels by ToPixels. It holds an optional program picture, the version text and a default OK
 * button that accepts the dialog.
 */
#include "devmanager/ui/AboutKitrosterDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "common/artwork/ArtworkTable.h"
#include "common/ui/SkinBitmap.h"
#include "devmanager/dialog/KitrosterTemplate.h"

namespace quorvane::ui {

namespace {

using devmanager::DialogRect;
using devmanager::ToPixels;

// Template 100 in dialog units.
constexpr DialogRect kAboutUnits{0, 0, 170, 62};
constexpr DialogRect kPictureUnits{14, 14, 21, 20};
constexpr DialogRect kTextUnits{42, 14, 114, 8};
constexpr DialogRect kOkUnits{113, 41, 50, 14};

// For example, OK's {113, 41, 50, 14} becomes QRect(170, 67, 75, 23).
QRect ToQRect(DialogRect units) {
  const DialogRect pixels = ToPixels(units);
  return {pixels.x, pixels.y, pixels.width, pixels.height};
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

AboutKitrosterDialog::AboutKitrosterDialog(const std::string& dataFolder, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(devmanager::kAboutTemplate));
  setWindowTitle(ToQString(devmanager::kAboutCaption));
  setAccessibleName(windowTitle());
  // 170 by 62 units gives a fixed 255 by 101 pixels.
  const DialogRect size = ToPixels(kAboutUnits);
  setFixedSize(size.width, size.height);

  picture_ = new QLabel(this);
  picture_->setGeometry(ToQRect(kPictureUnits));
  picture_->setAccessibleName(QStringLiteral("Kitroster"));
  const auto icon = LoadSkinBitmap(
      artwork::ArtworkPath(artwork::ArtworkProgram::Kitroster, artwork::res::kProgramIcon48, dataFolder));
  // A failed load leaves the label without a pixmap, and its error is dropped.
  if (icon) {
    const QRect area = picture_->geometry();
    // The picture area is 32 by 33 pixels, and the icon is scaled to fit inside it with its aspect
    // ratio kept.
    picture_->setPixmap(QPixmap::fromImage(
        icon->scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }

  text_ = new QLabel(ToQString(devmanager::kAboutText), this);
  // The 8-unit height is 13 pixels; the text label gets 21.
  text_->setGeometry(ToQRect(kTextUnits).adjusted(0, 0, 0, 8));
  text_->setAccessibleName(text_->text());

  ok_ = new QPushButton(ToQString(devmanager::kAboutOkText), this);
  ok_->setGeometry(ToQRect(kOkUnits));
  ok_->setAccessibleName(ok_->text());
  // As the default button, OK also responds to Enter.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quorvane::ui
