#pragma once
// A question page about how the set-top box takes a channel number: a
// question and two or three answers as radio buttons. Picking an answer
// shows an example of it as the sheet's background picture; Next copies
// the answer into the sheet.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wizard/sheet/WizardPage.h"

namespace quorvane {
class LanguageTable;
}

namespace quorvane::wizard {

struct ChannelAnswer {
  int radioId;           // the radio button's control id
  std::string_view key;  // its text in section "LAB"
  int picture;           // the sheet's background picture for this answer
};

class ChannelQuestionPage : public WizardPage {
 public:
  struct Texts {
    std::string question;
    std::vector<std::string> answers;  // in answer order
  };
  Texts LoadTexts(const LanguageTable& texts) const;
  int questionId() const { return questionId_; }

  int answerCount() const { return static_cast<int>(answers_.size()); }
  std::span<const ChannelAnswer> answers() const { return answers_; }
  // The checked answer, 0 until the user picks another.
  int answer() const { return answer_; }
  int PictureOf(int answer) const;

  // The user checked answer `answer` (out of range: ignored). The sheet's
  // picture changes; the caller repaints the sheet.
  void Choose(int answer, WizardSheetData& sheet);

  // Shows the picture of the current answer again, which another page may
  // have replaced (the first answer until the user picks another).
  unsigned OnSetActive(WizardSheetData& sheet) override;
  PageMove OnWizardNext(WizardSheetData& sheet) override;
  PageMove OnWizardBack(WizardSheetData& sheet) override;

 protected:
  ChannelQuestionPage(int questionId, std::string_view questionKey, std::span<const ChannelAnswer> answers)
      : questionId_(questionId), questionKey_(questionKey), answers_(answers) {}

  // Next: writes the answer into the sheet and says where to go.
  virtual PageMove Commit(WizardSheetData& sheet) = 0;
  // Back: says where to go.
  virtual PageMove Leave(WizardSheetData& sheet);

 private:
  int questionId_;
  std::string_view questionKey_;
  std::span<const ChannelAnswer> answers_;
  int answer_ = 0;
};

}  // namespace quorvane::wizard
