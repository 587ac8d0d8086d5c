#pragma once
// The bitmap button of the schedule editor: four faces (normal, pressed,
// focused, disabled) drawn in their own size, an optional transparent
// colour that shapes the button to the normal face's other pixels, and a
// hover state. Hovering, leaving and the left button are reported to the
// parent as the messages of scheduler/skin/SkinButtonFace.h (0x0624 -
// 0x0627, wParam = the button's control id): as the signal `notified`,
// and posted as window messages when a parent window handle is set.
// Tooltips are Qt's own and need no relaying of mouse messages.

#include <QAbstractButton>
#include <QImage>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/loop/MessageWindow.h"
#include "scheduler/skin/SkinButtonFace.h"

namespace quorvane::ui {

class BmpButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit BmpButton(int controlId, QWidget* parent = nullptr);

  // Fails only when the normal face cannot be loaded; a missing other
  // face falls back to the normal one. Empty paths name no face.
  platform::Status LoadBitmaps(const std::string& normal, const std::string& pressed = {},
                               const std::string& focused = {}, const std::string& disabled = {});
  // Pixels of the normal face in `color` are not part of the button: it is
  // neither drawn nor hit there. Call after LoadBitmaps.
  void SetTransparentColor(QRgb color);
  // Makes the button the size of its normal face.
  void SizeToContent();
  // Also post the notifications to this window.
  void SetParentWindow(platform::WindowHandle parent) { parentWindow_ = std::move(parent); }

  int controlId() const { return id_; }
  bool hovered() const { return hovered_; }
  skin::BmpButtonFace face() const;
  QSize sizeHint() const override;

 signals:
  void notified(quint32 message, int controlId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Notify(std::uint32_t message);

  int id_;
  QImage normal_;
  QImage pressed_;
  QImage focused_;
  QImage disabled_;
  bool hovered_ = false;
  platform::WindowHandle parentWindow_;
};

}  // namespace quorvane::ui
