#include "wizard/pages-intro/ChannelQuestionPage.h"

#include "common/lang/LanguageTable.h"

namespace quorvane::wizard {

ChannelQuestionPage::Texts ChannelQuestionPage::LoadTexts(const LanguageTable& texts) const {
  Texts out{texts.Text("LAB", questionKey_), {}};
  for (const ChannelAnswer& answer : answers_) out.answers.push_back(texts.Text("LAB", answer.key));
  return out;
}

int ChannelQuestionPage::PictureOf(int answer) const {
  if (answer < 0 || answer >= answerCount()) return 0;
  return answers_[static_cast<std::size_t>(answer)].picture;
}

void ChannelQuestionPage::Choose(int answer, WizardSheetData& sheet) {
  if (answer < 0 || answer >= answerCount()) return;
  answer_ = answer;
  sheet.pictureIndex = PictureOf(answer);
}

unsigned ChannelQuestionPage::OnSetActive(WizardSheetData& sheet) {
  Choose(answer_, sheet);
  // The digits and channel-123 pages leave the buttons as the page before
  // set them; every way to them comes from a page showing Back and Next.
  return kButtonBack | kButtonNext;
}

PageMove ChannelQuestionPage::OnWizardNext(WizardSheetData& sheet) {
  PageMove move = Commit(sheet);
  move.step = StepDirection::kNext;
  return move;
}

PageMove ChannelQuestionPage::OnWizardBack(WizardSheetData& sheet) {
  PageMove move = Leave(sheet);
  move.step = StepDirection::kBack;
  return move;
}

PageMove ChannelQuestionPage::Leave(WizardSheetData&) { return PageMove{}; }

}  // namespace quorvane::wizard
