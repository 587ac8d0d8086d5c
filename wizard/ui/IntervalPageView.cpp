/*
 * Lays out the interval page in two columns. The left column holds the intro, the choice list and
 * the custom value's edit box with its up/down arrows and "ms" label; the keypad sits on the
 * right. All state lives in the IrSignalSpeed model: the list selects a choice, the arrows step
 * the value, the keypad sends keys, and the edit box commits its text when it loses focus, through
 * the event filter. Refresh then copies the selection, the visibility of the custom row, the edit
 * text and each key's enabled state back from the model.
 */
#include "wizard/ui/IntervalPageView.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "common/keydb/KeyList.h"
#include "wizard/ui/IntervalPages.h"
#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {

IntervalPageView::IntervalPageView(WizardContext& context, QWidget* parent)
    : WizardPageView(parent), model_(context.texts, context.prompts, context.loop, context.makeFinder) {
  setObjectName(QStringLiteral("page191"));
  const auto texts = wizard::IrSignalSpeed::LoadTexts(context.texts);

  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(24, 16, 24, 16);
  columns->setSpacing(24);
  auto* left = new QVBoxLayout;
  left->setSpacing(12);
  columns->addLayout(left, 1);

  left->addWidget(MakePageLabel(texts.intro, QStringLiteral("text1058"), this));
  left->addSpacing(8);
  QLabel* current = MakePageLabel(texts.currentInterval, QStringLiteral("text1046"), this);
  left->addWidget(current);

  choices_ = new QComboBox(this);
  choices_->setObjectName(QStringLiteral("list1112"));
  choices_->setAccessibleName(ToQString(texts.currentInterval));
  choices_->setFont(PageTextFont());
  // Each item stores its own index and takes its text from choiceTexts, so a list index is a model
  // choice index; choiceTexts must hold at least kIntervalChoiceCount entries.
  for (int i = 0; i < wizard::kIntervalChoiceCount; ++i) {
    choices_->addItem(ToQString(model_.choiceTexts()[static_cast<std::size_t>(i)]), i);
  }
  current->setBuddy(choices_);
  left->addWidget(choices_, 0, Qt::AlignLeft);

  auto* custom = new QHBoxLayout;
  custom->setSpacing(4);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("edit1113"));
  edit_->setAccessibleName(QStringLiteral("%1 (%2)").arg(ToQString(texts.currentInterval), ToQString(texts.ms)));
  edit_->setFont(PageTextFont());
  edit_->setFixedWidth(90);
  QPalette editPalette = edit_->palette();
  editPalette.setColor(QPalette::Text, Qt::black);
  editPalette.setColor(QPalette::Base, Qt::white);
  edit_->setPalette(editPalette);
  // The filter catches the edit box's focus-out, the point where a typed value is committed.
  edit_->installEventFilter(this);
  custom->addWidget(edit_);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  up_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("spin1116up"));
  up_->setArrowType(Qt::UpArrow);
  up_->setAccessibleName(QStringLiteral("Interval up"));
  down_ = new QToolButton(this);
  down_->setObjectName(QStringLiteral("spin1116down"));
  down_->setArrowType(Qt::DownArrow);
  down_->setAccessibleName(QStringLiteral("Interval down"));
  for (QToolButton* arrow : {up_, down_}) {
    // The arrows never take the focus, so using them does not count as
    // leaving the edit box.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setAutoRepeat(true);
    arrow->setFixedSize(20, 14);
    arrows->addWidget(arrow);
  }
  custom->addLayout(arrows);
  ms_ = MakePageLabel(texts.ms, QStringLiteral("text1115"), this);
  ms_->setWordWrap(false);
  custom->addWidget(ms_);
  custom->addStretch(1);
  left->addLayout(custom);
  left->addStretch(1);

  keypad_ = new IntervalKeypad(context.dataFolder, this);
  columns->addWidget(keypad_, 0, Qt::AlignTop | Qt::AlignRight);

  // activated fires only on the user's choices, not on setCurrentIndex in Refresh, so Refresh
  // cannot loop back into SelectChoice.
  connect(choices_, &QComboBox::activated, this, [this](int index) {
    const bool repaint = model_.SelectChoice(index);
    Refresh();
    // sheetChanged goes out after the view is refreshed, and only when SelectChoice reports that
    // the sheet needs repainting.
    if (repaint) emit sheetChanged();
  });
  connect(up_, &QToolButton::clicked, this, [this] {
    model_.StepArrows(+1);
    // The arrows rewrite only the edit box from the model; they do not run a full Refresh.
    ShowEdit();
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    model_.StepArrows(-1);
    ShowEdit();
  });
  // Key presses go straight to the model; the view does not refresh after them.
  connect(keypad_, &IntervalKeypad::keyPressed, this, [this](int position) { model_.PressKey(position); });
  Refresh();
}

void IntervalPageView::ShowEdit() { edit_->setText(QString::fromStdString(model_.editText())); }

bool IntervalPageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching windows or opening a menu is not leaving the edit box.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && edit_->isVisible()) {
      // Commits only while the custom row is shown. CommitEdit reports whether the text was
      // accepted, and the box is rewritten from the model either way.
      const bool valid = model_.CommitEdit(edit_->text().toStdString());
      ShowEdit();
      // On a rejected value the focus returns on the next event-loop turn, after the current focus
      // change has finished. Using edit_ as the context object drops the call if the box is
      // destroyed first.
      if (!valid) QTimer::singleShot(0, edit_, [edit = edit_] { edit->setFocus(Qt::OtherFocusReason); });
    }
  }
  return WizardPageView::eventFilter(watched, event);
}

void IntervalPageView::Refresh() {
  // setCurrentIndex does not emit activated, so this does not reach SelectChoice.
  choices_->setCurrentIndex(model_.selectedIndex());
  const bool custom = model_.customVisible();
  for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(up_), static_cast<QWidget*>(down_),
                     static_cast<QWidget*>(ms_)}) {
    w->setVisible(custom);
  }
  ShowEdit();
  // Each key's enabled state is taken from the model on every refresh.
  for (const wizard::KeypadButton& key : wizard::kKeypadButtons) {
    keypad_->SetKeyEnabled(key.position, model_.KeyEnabled(key.position));
  }
}

std::unique_ptr<WizardPageView> MakeCIrSignalSpeedView(WizardContext& context, QWidget* parent) {
  return std::make_unique<IntervalPageView>(context, parent);
}

}  // namespace quorvane::ui
