#pragma once
// The view of a channel-entry question: the question over its answers as
// radio buttons. Checking an answer tells the model, which changes the
// sheet's picture, and asks the sheet to repaint.

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <memory>
#include <vector>

#include "wizard/pages-intro/ChannelQuestionPage.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

namespace quorvane::ui {

class ConfirmPageView final : public WizardPageView {
  Q_OBJECT

 public:
  ConfirmPageView(std::unique_ptr<wizard::ChannelQuestionPage> model, WizardContext& context,
                  QWidget* parent = nullptr);

  wizard::WizardPage& model() override { return *model_; }
  wizard::ChannelQuestionPage& question() { return *model_; }
  void Refresh() override;

  QLabel* questionLabel() const { return question_; }
  // The radio button of answer `answer`; null for none.
  QRadioButton* radio(int answer) const;

 private:
  void Choose(int answer);

  std::unique_ptr<wizard::ChannelQuestionPage> model_;
  WizardContext& context_;
  QLabel* question_ = nullptr;
  QButtonGroup* group_ = nullptr;
  std::vector<QRadioButton*> radios_;
};

}  // namespace quorvane::ui
