/*
 * Defines the four channel-number question pages as answer tables plus one Commit per page that
 * stores answer() into a single sheet field. Each table row pairs a radio control id, a LAB text
 * key and a background picture index, and the base page reads these through its span. ConfirmDigit
 * and ConfirmInput also steer moves: when the digit answer is not kThreeDigits, Next from
 * ConfirmDigit and Back from ConfirmInput jump from kConfirmDigit2, so the sheet goes one page
 * past it and the channel-123 question is passed over.
 */
#include "wizard/pages-intro/ChannelStylePages.h"

#include <array>

namespace quorvane::wizard {
namespace {

// Background pictures: 4 keys 1 + 2, 5 keys 1 + 2 + OK, 6 keys +100 + 2 + 3,
// 7 keys 1 + 2 + 3, 8 both ways, 9 display 1.2, 11 display 12, 13 display
// 123, 14 display 1234.
constexpr std::array<ChannelAnswer, 2> kDisplayAnswers = {{
    {1013, "LAB_ONSCREEN_2", 11},
    {1014, "LAB_ONSCREEN_3", 9},
}};
// Shares radio ids 1016 to 1018 with kDigit2Answers, and both pages use question id 1012; only the
// text keys and pictures differ.
constexpr std::array<ChannelAnswer, 3> kDigitAnswers = {{
    {1016, "LAB_DIGIT1_2", 11},
    {1017, "LAB_DIGIT1_3", 13},
    {1018, "LAB_DIGIT1_4", 14},
}};
constexpr std::array<ChannelAnswer, 3> kDigit2Answers = {{
    {1016, "LAB_DIGIT2_2", 7},
    {1017, "LAB_DIGIT2_3", 6},
    {1018, "LAB_DIGIT2_4", 8},
}};
constexpr std::array<ChannelAnswer, 2> kInputAnswers = {{
    {1020, "LAB_INPUT_2", 4},
    {1021, "LAB_INPUT_3", 5},
}};

// Lands one page past the channel-123 question in the direction of travel.
PageMove SkipChannel123() { return PageMove{true, PageIndex::kConfirmDigit2, std::nullopt}; }

}  // namespace

ConfirmDisplay::ConfirmDisplay() : ChannelQuestionPage(1057, "LAB_ONSCREEN_1", kDisplayAnswers) {}

PageMove ConfirmDisplay::Commit(WizardSheetData& sheet) {
  // answer() is the 0-based row index, so the first row of kDisplayAnswers stores 0 and the second
  // stores 1.
  sheet.displayMode = answer();
  return PageMove{};
}

ConfirmDigit::ConfirmDigit() : ChannelQuestionPage(1012, "LAB_DIGIT1_1", kDigitAnswers) {}

unsigned ConfirmDigit::OnSetActive(WizardSheetData& sheet) {
  // Kept only for displayMode(); the base OnSetActive then shows this page's picture again.
  displayMode_ = sheet.displayMode;
  return ChannelQuestionPage::OnSetActive(sheet);
}

PageMove ConfirmDigit::Commit(WizardSheetData& sheet) {
  sheet.digital = answer();
  // Answer 1 (the LAB_DIGIT1_3 row) moves on plainly to the next page; answers 0 and 2 jump from
  // kConfirmDigit2, so the sheet lands on the page after it.
  return sheet.digital == kThreeDigits ? PageMove{} : SkipChannel123();
}

ConfirmDigit2::ConfirmDigit2() : ChannelQuestionPage(1012, "LAB_DIGIT2_1", kDigit2Answers) {}

PageMove ConfirmDigit2::Commit(WizardSheetData& sheet) {
  // "Either way" needs the +100 key learned as well.
  sheet.hundredKey = answer() != 0 ? 1 : 0;
  return PageMove{};
}

ConfirmInput::ConfirmInput() : ChannelQuestionPage(1022, "LAB_INPUT_1", kInputAnswers) {}

PageMove ConfirmInput::Commit(WizardSheetData& sheet) {
  sheet.inputType = answer();
  return PageMove{};
}

PageMove ConfirmInput::Leave(WizardSheetData& sheet) {
  // Going back from kConfirmDigit2 lands on the added page before it in table order.
  return sheet.digital == kThreeDigits ? PageMove{} : SkipChannel123();
}

}  // namespace quorvane::wizard
