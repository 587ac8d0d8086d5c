#pragma once
// A button of the list window drawn from its skin record: no text, only
// the face bitmap stretched over the button. Like an owner-drawn button it
// redraws for a reason (press or release, focus change, anything else),
// and the face chosen for that reason stays until the next one (see
// scheduler/skin/SkinButtonFace.h). The word for the button is carried by
// its tooltip and accessible name.

#include <QAbstractButton>
#include <QImage>

#include "common/lang/LanguageTable.h"
#include "scheduler/skin/SkinButtonFace.h"
#include "scheduler/skin/SkinStyle.h"
#include "scheduler/ui/SkinImages.h"

namespace quorvane::ui {

class SkinButton : public QAbstractButton {
  Q_OBJECT

 public:
  // Takes the record's design rectangle and faces; `language` may be null,
  // then the tooltip key itself is the text.
  SkinButton(const skin::SkinControl& record, SkinImages& images, const LanguageTable* language,
             QWidget* parent = nullptr);

  int controlId() const { return id_; }
  skin::SkinFace face() const { return face_; }

  QSize sizeHint() const override { return designSize_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Redraw(skin::SkinRedraw reason);
  const QImage& ImageOf(skin::SkinFace face) const;

  int id_;
  QSize designSize_;
  QImage up_;
  QImage down_;
  QImage focus_;
  QImage disable_;
  skin::SkinFace face_ = skin::SkinFace::None;
};

}  // namespace quorvane::ui
