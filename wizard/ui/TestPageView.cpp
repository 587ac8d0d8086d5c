/*
 * Shows a key test page: the intro and bold task texts with the two answer radios on the left, and
 * the keypad on the right. A keypad press goes straight to the model. An answer click goes to the
 * model, and the buttons it returns are emitted as buttonsChanged. Refresh copies the model's
 * state back into the widgets: which keys are enabled and which answer is checked.
 */
#include "wizard/ui/TestPageView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "wizard/ui/IntervalKeypad.h"
#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {

using wizard::KeyTestPage;

// Starts from the default capture factories and replaces the finder only when the context holds
// one, so an empty makeFinder keeps the default.
std::unique_ptr<KeyTestPage> MakeTestPageModel(WizardContext& context, KeyTestPage::Kind kind) {
  wizard::CaptureFactories capture = wizard::CaptureFactories::Defaults();
  if (context.makeFinder) capture.finder = context.makeFinder;
  return std::make_unique<KeyTestPage>(kind, KeyTestPage::Services{context.texts, context.prompts, std::move(capture)});
}

TestPageView::TestPageView(WizardContext& context, std::unique_ptr<KeyTestPage> model, QWidget* parent)
    : WizardPageView(parent), model_(std::move(model)) {
  setObjectName(QStringLiteral("page%1").arg(model_->dialogId()));
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(24, 12, 24, 12);
  columns->setSpacing(24);

  auto* left = new QVBoxLayout;
  left->setSpacing(12);
  left->addWidget(MakePageLabel(model_->introText(), QStringLiteral("text1058"), this));
  QLabel* task = MakePageLabel(model_->taskText(), QStringLiteral("text1046"), this);
  QFont bold = task->font();
  bold.setBold(true);
  task->setFont(bold);
  left->addWidget(task);
  left->addStretch(1);

  answers_ = new QButtonGroup(this);
  // Captures by reference; it is only called within the constructor, while context and left still
  // exist.
  auto makeAnswer = [&](int id, const std::string& text, KeyTestPage::Answer answer) {
    auto* radio = new QRadioButton(ToQString(text), this);
    radio->setObjectName(QStringLiteral("radio%1").arg(id));
    radio->setAccessibleName(radio->text());
    StylePageRadio(*radio, context.dataFolder);
    // The button's id in the group is the Answer value itself, so idClicked's id can be cast
    // straight back to an Answer.
    answers_->addButton(radio, static_cast<int>(answer));
    left->addWidget(radio, 0, Qt::AlignLeft);
    return radio;
  };
  correct_ = makeAnswer(model_->correctRadioId(), model_->correctText(), KeyTestPage::Answer::kCorrect);
  missing_ = makeAnswer(model_->missingRadioId(), model_->missingText(), KeyTestPage::Answer::kMissing);
  columns->addLayout(left, 1);

  keypad_ = new IntervalKeypad(context.dataFolder, this);
  keypad_->setObjectName(QStringLiteral("keypad"));
  keypad_->setAccessibleName(QStringLiteral("Remote control keypad"));
  columns->addWidget(keypad_, 0, Qt::AlignVCenter);

  // What Press returns is dropped; the keys' enabled state changes on screen only when Refresh
  // runs.
  connect(keypad_, &IntervalKeypad::keyPressed, this, [this](int position) { (void)model_->Press(position); });
  connect(answers_, &QButtonGroup::idClicked, this,
          [this](int id) { emit buttonsChanged(model_->Choose(static_cast<KeyTestPage::Answer>(id))); });
}

void TestPageView::Refresh() {
  // Every key position is set from the model, so no key keeps an enabled state left over from an
  // earlier visit.
  for (int position = 0; position < keydb::kKeyPositionCount; ++position) {
    keypad_->SetKeyEnabled(position, model_->KeyEnabled(position));
  }
  // A radio group cannot be emptied by unchecking one of its buttons.
  answers_->setExclusive(false);
  // With exclusivity off, both radios end up unchecked when the model's answer is neither value.
  correct_->setChecked(model_->checked() == KeyTestPage::Answer::kCorrect);
  missing_->setChecked(model_->checked() == KeyTestPage::Answer::kMissing);
  // Turned back on after the state is set, so clicks by the user still leave exactly one answer
  // checked.
  answers_->setExclusive(true);
}

}  // namespace quorvane::ui
