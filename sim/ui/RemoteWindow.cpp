/*
 * Builds the remote-control window from RemoteLayout: one styled push button per key placed in a
 * grid, a window-wide shortcut for that key's keyboard keys, an infrared lamp, a text display and
 * a combo box for where the remote points. A click and a shortcut both end in press, which reads
 * the aim from the combo box, sends the key through the SimulatorLink, writes PressFeedback to the
 * display and, on success, lights the lamp until a single-shot timer turns it off. The window
 * holds the link by reference, so the link must outlive the window.
 */
#include "sim/ui/RemoteWindow.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "sim/ui/RemoteKeypad.h"

namespace quorvane::sim::ui {
namespace {

// Built from pointer and length because a string_view need not end in a NUL.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// How long the lamp stays lit after a successful press, in milliseconds.
constexpr int kLampMs = 160;

// A dark remote body; keys styled by their kind through the keyStyle property.
constexpr const char* kStyle = R"(
RemoteWindow { background: #dfe3e8; }
QFrame#body {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #24272c, stop:0.5 #3b3f47, stop:1 #24272c);
  border: 1px solid #111316; border-radius: 38px;
}
QPushButton { color: #f2f4f7; font-weight: bold; border: 1px solid #15171a; }
QPushButton[keyStyle="number"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #636a75, stop:1 #41464f);
  border-radius: 12px; font-size: 17px;
}
QPushButton[keyStyle="function"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #50565f, stop:1 #383c43);
  border-radius: 13px; font-size: 10px; color: #d3d9e2;
}
QPushButton[keyStyle="power"] {
  background: qradialgradient(cx:0.4, cy:0.35, radius:0.8, fx:0.4, fy:0.35, stop:0 #f0645a, stop:1 #a8231c);
  border-radius: 22px; font-size: 8px;
}
QPushButton[keyStyle="ok"] {
  background: qradialgradient(cx:0.4, cy:0.35, radius:0.8, fx:0.4, fy:0.35, stop:0 #6b9be6, stop:1 #2b56a0);
  border: 3px solid #1b1d21; border-radius: 34px; font-size: 16px;
}
QPushButton:pressed { background: #2b2f35; }
QPushButton:focus { border: 2px solid #f5c451; }
QLabel#brand { color: #8d95a1; font-size: 10px; font-weight: bold; }
QLabel#display {
  background: #1d2a1e; color: #a6eea6; border: 1px solid #0b110b; border-radius: 7px;
  padding: 5px 7px; font-family: "DejaVu Sans Mono", monospace; font-size: 11px;
}
QLabel#aimLabel { color: #3a3f47; }
)";

// The lamp is a 10-pixel label whose look comes only from this style sheet, glowing red when lit
// and dull otherwise.
QString LampStyle(bool lit) {
  return lit ? QStringLiteral("background: qradialgradient(cx:0.5, cy:0.5, radius:0.6, fx:0.5, fy:0.5, "
                              "stop:0 #ffd9d6, stop:0.5 #ff3b30, stop:1 #b3140c); border-radius: 5px;")
             : QStringLiteral("background: #4a2222; border-radius: 5px;");
}

// Each key has a fixed pixel size by style; the final return only covers a value outside the
// enumeration.
QSize KeySize(KeyStyle style) {
  switch (style) {
    case KeyStyle::kPower: return {44, 44};
    case KeyStyle::kNumber: return {54, 40};
    case KeyStyle::kOk: return {68, 68};
    case KeyStyle::kFunction: return {54, 26};
  }
  return {54, 40};
}

// The returned word is the keyStyle property value matched by kStyle's QPushButton[keyStyle="..."]
// rules.
const char* StyleName(KeyStyle style) {
  switch (style) {
    case KeyStyle::kPower: return "power";
    case KeyStyle::kNumber: return "number";
    case KeyStyle::kOk: return "ok";
    case KeyStyle::kFunction: return "function";
  }
  return "number";
}

// Grid rows: a gap under the power row and another above the OK block.
int GridRow(int row) { return row + (row >= 1 ? 1 : 0) + (row >= 5 ? 1 : 0); }

}  // namespace

RemoteWindow::RemoteWindow(SimulatorLink& link, QWidget* parent) : QWidget(parent), link_(link) {
  setObjectName(QStringLiteral("RemoteWindow"));
  setWindowTitle(QStringLiteral("Remote control - q311-sim"));
  setAccessibleName(QStringLiteral("Remote control"));
  // The window's style sheet cascades to the body frame and every child, so kStyle's selectors
  // reach all keys and labels.
  setStyleSheet(QString::fromLatin1(kStyle));
  // A plain QWidget subclass paints its style-sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground, true);

  auto* body = new QFrame(this);
  body->setObjectName(QStringLiteral("body"));
  body->setAccessibleName(QStringLiteral("Remote control keys"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(22, 20, 22, 24);
  column->setSpacing(10);

  lamp_ = new QLabel(body);
  lamp_->setFixedSize(10, 10);
  lamp_->setAccessibleName(QStringLiteral("Infrared lamp"));
  // Set before anything is shown, so lampLit reads false from the start.
  setLamp(false);
  column->addWidget(lamp_, 0, Qt::AlignHCenter);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  // Grid rows 1 and 6 are the empty rows GridRow leaves: layout row 0 goes to grid row 0, 1 to 2,
  // 4 to 5 and 5 to 7; these minimum heights size the gaps.
  grid->setRowMinimumHeight(1, 4);
  grid->setRowMinimumHeight(6, 8);
  for (const RemoteButton& key : RemoteLayout()) {
    auto* button = new QPushButton(Text(key.label), body);
    button->setProperty("keyStyle", QString::fromLatin1(StyleName(key.style)));
    button->setFixedSize(KeySize(key.style));
    button->setAccessibleName(Text(key.accessible));
    // A number-styled key whose label is longer than two bytes gets a smaller font so it fits the
    // 54-pixel key.
    if (key.style == KeyStyle::kNumber && key.label.size() > 2) button->setStyleSheet(QStringLiteral("font-size: 14px;"));
    QList<QKeySequence> keys;
    QStringList keyTexts;
    for (std::string_view shortcut : key.shortcuts) {
      // Shortcuts are parsed from portable text and shown in the platform's native text in the
      // tooltip.
      keys.push_back(QKeySequence(Text(shortcut), QKeySequence::PortableText));
      keyTexts.push_back(keys.back().toString(QKeySequence::NativeText));
    }
    // The tooltip is the accessible name followed by the shortcuts in parentheses; a key with no
    // shortcuts gets empty parentheses.
    button->setToolTip(Text(key.accessible) + QStringLiteral(" (") + keyTexts.join(QStringLiteral(", ")) +
                       QStringLiteral(")"));
    // The key is copied so each lambda presses its own key.
    const RemoteKey which = key.key;
    connect(button, &QPushButton::clicked, this, [this, which] { press(which); });
    // The shortcut belongs to the window, not the button, and the window context lets it fire
    // whichever child has focus.
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, which] { press(which); });
    // buttons_ lets keyButton find a key's button; a key listed twice would keep only its last
    // button.
    grid->addWidget(button, GridRow(key.row), key.column, Qt::AlignCenter);
    buttons_[key.key] = button;
  }
  column->addLayout(grid);
  column->addSpacing(6);

  display_ = new QLabel(QStringLiteral("Ready"), body);
  display_->setObjectName(QStringLiteral("display"));
  display_->setAccessibleName(QStringLiteral("Remote display"));
  display_->setTextFormat(Qt::PlainText);  // the daemon's messages are text, never markup
  display_->setWordWrap(true);
  display_->setMinimumHeight(46);
  display_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The tooltip shows which socket the link talks to.
  display_->setToolTip(QStringLiteral("Simulator: ") + QString::fromStdString(link_.Socket()));
  column->addWidget(display_);
  column->addStretch(1);

  auto* brand = new QLabel(QStringLiteral("Q311 BOX"), body);
  brand->setObjectName(QStringLiteral("brand"));
  QFont brandFont = brand->font();
  brandFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  brand->setFont(brandFont);
  column->addWidget(brand, 0, Qt::AlignHCenter);

  auto* aimLabel = new QLabel(QStringLiteral("&Points:"), this);
  aimLabel->setObjectName(QStringLiteral("aimLabel"));
  aim_ = new QComboBox(this);
  aim_->setAccessibleName(QStringLiteral("Where the remote points"));
  // Each item carries its Aim as an int that press casts back; the first item added is selected,
  // so AimChoices' first entry is the starting aim.
  for (const AimChoice& choice : AimChoices()) aim_->addItem(Text(choice.label), static_cast<int>(choice.aim));
  // Digits typed go to the remote's keys, not to the list's search.
  aim_->setFocusPolicy(Qt::ClickFocus);
  // With the ampersand in "&Points:", the buddy gets focus on Alt+P even though the box itself
  // takes focus only by click.
  aimLabel->setBuddy(aim_);
  auto* aimRow = new QHBoxLayout;
  aimRow->addWidget(aimLabel);
  aimRow->addWidget(aim_, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(18, 18, 18, 14);
  outer->setSpacing(12);
  outer->addWidget(body, 1, Qt::AlignHCenter);
  outer->addLayout(aimRow);
  // Fixed after all children are added, at its natural width, so widening the window does not
  // stretch the remote.
  body->setFixedWidth(body->sizeHint().width());

  // One single-shot timer turns the lamp off.
  lampOff_ = new QTimer(this);
  lampOff_->setSingleShot(true);
  lampOff_->setInterval(kLampMs);
  connect(lampOff_, &QTimer::timeout, this, [this] { setLamp(false); });
}

// Returns null for a key that has no button in the layout.
QAbstractButton* RemoteWindow::keyButton(RemoteKey key) const {
  const auto it = buttons_.find(key);
  return it == buttons_.end() ? nullptr : it->second;
}

// Reads the "lit" property that setLamp stores beside the style sheet.
bool RemoteWindow::lampLit() const { return lamp_->property("lit").toBool(); }

void RemoteWindow::setLamp(bool lit) {
  lamp_->setProperty("lit", lit);
  lamp_->setStyleSheet(LampStyle(lit));
}

// The press runs on the GUI thread and waits for the daemon up to the link's timeout, one second
// as RemoteMain builds the link.
void RemoteWindow::press(RemoteKey key) {
  const Aim aim = static_cast<Aim>(aim_->currentData().toInt());
  const auto outcome = link_.Press(key, aim);
  display_->setText(QString::fromStdString(PressFeedback(key, outcome)));
  // A failed press only shows its reason; the lamp stays as it was.
  if (outcome.ok()) {
    setLamp(true);
    // start restarts a running timer, so quick presses keep the lamp lit until 160 ms after the
    // last successful one.
    lampOff_->start();
  }
}

}  // namespace quorvane::sim::ui
