/*
 * Shows a MessageBoxModel as a frameless modal dialog. The constructor loads the background
 * picture, then builds the message label and all three buttons from the model's texts, ids and
 * font. A button click, Esc, reject() or a close from outside all go through Finish. Finish has
 * the model record the result and passes that same number to done(), so exec() and result() agree.
 * The box is dragged by its background and painted from the picture, or from a plain gradient when
 * the picture did not load.
 */
#include "common/ui/MessageBoxView.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/ui/SkinBitmap.h"
#include "platform/debug/DebugOutput.h"

namespace quorvane::ui {
namespace {

// Where the message sits: the middle of the picture, above the buttons.
constexpr QRect kMessageRect(36, 96, MessageBoxView::kWidth - 72, 196);
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 36;
constexpr int kButtonGap = 28;
constexpr int kButtonTop = 318;

// White text on the picture; the buttons only outline themselves so that
// the background shows through, as the message does.
constexpr char kStyle[] = R"(
QLabel { color: white; background: transparent; }
QPushButton {
  color: white; background-color: rgba(255, 255, 255, 38);
  border: 1px solid rgba(255, 255, 255, 150); border-radius: 5px; padding: 2px 10px;
}
QPushButton:hover { background-color: rgba(255, 255, 255, 70); }
QPushButton:pressed { background-color: rgba(0, 0, 0, 70); }
QPushButton:focus { border: 2px solid white; }
)";

// The families are tried in this order, and the model's font height is taken as a pixel size.
QFont MessageFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixelHeight);
  return font;
}

// Stands in for the background picture while the artwork is missing.
void PaintPlainBackground(QPainter& painter, const QRect& area) {
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0.0, QColor(0x7b, 0x8f, 0xa6));
  gradient.setColorAt(0.45, QColor(0x4e, 0x62, 0x7a));
  gradient.setColorAt(1.0, QColor(0x2a, 0x37, 0x49));
  painter.fillRect(area, gradient);
  // A faint rule sets the buttons apart from the message.
  painter.setPen(QColor(255, 255, 255, 60));
  // The rule sits halfway between message and buttons: the message rect's bottom() is 96 + 196 - 1
  // = 291, so (291 + 318) / 2 = 304.
  const int ruleY = (kMessageRect.bottom() + kButtonTop) / 2;
  painter.drawLine(kMessageRect.left(), ruleY, kMessageRect.right(), ruleY);
  // Without a window frame the box needs an edge of its own.
  painter.setPen(QColor(0xc8, 0xd3, 0xdf));
  // Shrunk by one pixel so the one-pixel outline's right and bottom edges stay inside the widget.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
}

}  // namespace

MessageBoxView::MessageBoxView(MessageBoxModel& model, QWidget* parent)
    : MessageBoxView(model, MessageBoxBackgroundPath(model.variant()), parent) {}

MessageBoxView::MessageBoxView(MessageBoxModel& model, const std::string& backgroundPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), model_(model) {
  setModal(true);
  setFixedSize(kWidth, kHeight);
  setStyleSheet(QString::fromLatin1(kStyle));
  // Every pixel is painted here: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  LoadBackground(backgroundPath);
  BuildControls();
}

void MessageBoxView::LoadBackground(const std::string& path) {
  auto image = LoadSkinBitmap(path);
  if (image) {
    background_ = std::move(*image);
    return;
  }
  // Missing artwork is expected for now; anything else is worth a line.
  std::error_code ec;
  // symlink_status reports even a dangling link as present, so only a path that does not exist at
  // all stays silent.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
    platform::DebugOutput("message box: " + image.error().message + "; painting the plain background");
  }
}

void MessageBoxView::BuildControls() {
  const MessageBoxControls& ids = model_.controls();
  const QFont font = MessageFont(model_.fontHeight());
  const QString text = QString::fromStdString(model_.text());

  message_ = new QLabel(this);
  // The model's control ids serve as object names, so each widget can be found by the program's
  // id.
  message_->setObjectName(QString::number(ids.message));
  // Plain text: a message never gets to format itself or open links.
  message_->setTextFormat(Qt::PlainText);
  message_->setText(text);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setFont(font);
  message_->setGeometry(kMessageRect);
  message_->setAccessibleName(text);
  setAccessibleName(text);
  setWindowTitle(text);

  std::vector<QPushButton*> shown;
  const auto make = [&](MessageBoxButton which, MessageBoxClose how) {
    const QString label = QString::fromStdString(model_.ButtonText(which));
    auto* b = new QPushButton(label, this);
    b->setObjectName(QString::number(model_.ControlId(which)));
    b->setAccessibleName(label);
    b->setFont(font);
    b->setFixedSize(kButtonWidth, kButtonHeight);
    connect(b, &QPushButton::clicked, this, [this, how] { Finish(how); });
    // Hidden buttons are still created, so button() never returns null for any of the three.
    b->setVisible(model_.IsShown(which));
    if (model_.IsShown(which)) shown.push_back(b);
    return b;
  };
  yes_ = make(MessageBoxButton::Yes, MessageBoxClose::Yes);
  no_ = make(MessageBoxButton::No, MessageBoxClose::No);
  ok_ = make(MessageBoxButton::Ok, MessageBoxClose::Ok);

  const int count = static_cast<int>(shown.size());
  // Centres the shown buttons. With two, the row is 2 × 104 + 28 = 236 pixels wide and starts at
  // (kWidth - 236) / 2; with one, it starts at (kWidth - 104) / 2.
  int x = (kWidth - (count * kButtonWidth + (count - 1) * kButtonGap)) / 2;
  for (QPushButton* b : shown) {
    b->move(x, kButtonTop);
    x += kButtonWidth + kButtonGap;
  }
  // Focus goes to Yes in a YesNo box and to OK in an OkOnly box.
  if (!shown.empty()) shown.front()->setFocus();
}

QPushButton* MessageBoxView::button(MessageBoxButton which) const {
  switch (which) {
    case MessageBoxButton::Yes:
      return yes_;
    case MessageBoxButton::No:
      return no_;
    case MessageBoxButton::Ok:
      break;
  }
  return ok_;
}

int MessageBoxView::Run() {
  exec();
  // exec()'s own return is not used; the model's result stays declined unless a close was
  // recorded.
  return model_.result();
}

void MessageBoxView::Finish(MessageBoxClose how) { done(model_.Close(how)); }

// Any reject, including one from QDialog's own handling, is reported as a close from outside,
// which declines.
void MessageBoxView::reject() { Finish(MessageBoxClose::WindowManager); }

void MessageBoxView::keyPressEvent(QKeyEvent* event) {
  // Only a bare Esc counts as Escape; Esc with a modifier goes on to QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Finish(MessageBoxClose::Escape);
    return;
  }
  QDialog::keyPressEvent(event);
}

void MessageBoxView::closeEvent(QCloseEvent* event) {
  // After done() the box is hidden, so a later close event does not overwrite the recorded result.
  if (isVisible()) Finish(MessageBoxClose::WindowManager);
  event->accept();
}

void MessageBoxView::mousePressEvent(QMouseEvent* event) {
  // Without a caption bar the box is dragged by its background.
  if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
    // The window system carries out the move, so no drag positions are tracked here.
    windowHandle()->startSystemMove();
    return;
  }
  QDialog::mousePressEvent(event);
}

void MessageBoxView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background_.isNull()) {
    PaintPlainBackground(painter, rect());
    return;
  }
  // The picture is scaled to the widget rect, smoothed in case its size differs.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), background_);
}

}  // namespace quorvane::ui
