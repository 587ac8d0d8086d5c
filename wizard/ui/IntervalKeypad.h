#pragma once
// The on-screen keypad of the interval page (and of any page that sends
// learned keys): fourteen bitmap buttons with four faces each (normal,
// pressed, focused, disabled; magenta is transparent), laid out like a
// remote control. A press reports the key position the button sends.

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <array>
#include <string>

namespace quorvane::ui {

class KeypadButton final : public QAbstractButton {
  Q_OBJECT

 public:
  KeypadButton(int controlId, int position, QWidget* parent = nullptr);
  // Faces from the data folder's artwork; a face that cannot be read is
  // drawn as a plain key with the label.
  void LoadFaces(int firstResource, const std::string& dataFolder);

  int controlId() const { return controlId_; }
  int position() const { return position_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int controlId_;
  int position_;
  std::array<QImage, 4> faces_;  // normal, pressed, focused, disabled
};

class IntervalKeypad final : public QWidget {
  Q_OBJECT

 public:
  IntervalKeypad(const std::string& dataFolder, QWidget* parent = nullptr);

  void SetKeyEnabled(int position, bool enabled);
  // The button sending key `position`; null for none.
  KeypadButton* button(int position) const;

 signals:
  void keyPressed(int position);

 private:
  std::array<KeypadButton*, 14> buttons_{};  // by key position
};

}  // namespace quorvane::ui
