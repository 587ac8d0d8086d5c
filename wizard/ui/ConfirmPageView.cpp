/*
 * Builds the question label and one radio per answer from the model's texts, and uses each
 * answer's index as its radio's group id. A click goes to the model and then signals the sheet.
 * Refresh mirrors the model's stored answer back onto the radios.
 */
#include "wizard/ui/ConfirmPageView.h"

#include <QVBoxLayout>

#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {

ConfirmPageView::ConfirmPageView(std::unique_ptr<wizard::ChannelQuestionPage> model, WizardContext& context,
                                 QWidget* parent)
    : WizardPageView(parent), model_(std::move(model)), context_(context) {
  setObjectName(QStringLiteral("page%1").arg(model_->dialogId()));
  const auto texts = model_->LoadTexts(context_.texts);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 280, 16);  // the right side shows the answer's example picture
  layout->setSpacing(14);
  question_ = MakePageLabel(texts.question, QStringLiteral("text%1").arg(model_->questionId()), this);
  layout->addWidget(question_);
  layout->addSpacing(8);

  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  for (int i = 0; i < model_->answerCount(); ++i) {
    const wizard::ChannelAnswer& answer = model_->answers()[static_cast<std::size_t>(i)];
    auto* radio = new QRadioButton(ToQString(texts.answers[static_cast<std::size_t>(i)]), this);
    radio->setObjectName(QStringLiteral("radio%1").arg(answer.radioId));
    radio->setAccessibleName(radio->text());
    StylePageRadio(*radio, context_.dataFolder);
    // The group id is the answer's index, so idClicked hands Choose the index directly.
    group_->addButton(radio, i);
    layout->addWidget(radio, 0, Qt::AlignLeft);
    radios_.push_back(radio);
  }
  layout->addStretch(1);
  connect(group_, &QButtonGroup::idClicked, this, [this](int answer) { Choose(answer); });
  // Checks the radio of any answer the model already holds.
  Refresh();
}

QRadioButton* ConfirmPageView::radio(int answer) const {
  // Any index outside the radios yields null, so Refresh then checks nothing.
  if (answer < 0 || answer >= static_cast<int>(radios_.size())) return nullptr;
  return radios_[static_cast<std::size_t>(answer)];
}

void ConfirmPageView::Choose(int answer) {
  model_->Choose(answer, context_.sheet);
  emit sheetChanged();
}

void ConfirmPageView::Refresh() {
  // This only checks a radio; the exclusive group unchecks the others.
  if (QRadioButton* checked = radio(model_->answer())) checked->setChecked(true);
}

}  // namespace quorvane::ui
