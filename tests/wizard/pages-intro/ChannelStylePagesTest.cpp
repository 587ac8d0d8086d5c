// The four channel-entry questions walked the way the sheet moves through
// them: the sheet values they write, the pictures of the answers and the
// channel-123 question only for three-digit boxes, forward and back.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "tests/support/TempDir.h"
#include "wizard/pages-intro/ChannelStylePages.h"

namespace quorvane::wizard {
namespace {

// Moves through the four pages as the sheet does: Next or Back asks the
// page, then lands one page on from the page the move names (itself when
// it names none). Pages outside the four end the walk.
class Walk {
 public:
  // Only the four question pages are in the map. Entering any other index records it in `visited`
  // and skips OnSetActive.
  Walk() {
    pages_[PageIndex::kConfirmDisplay] = &display_;
    pages_[PageIndex::kConfirmDigit] = &digit_;
    pages_[PageIndex::kConfirmDigit2] = &digit2_;
    pages_[PageIndex::kConfirmInput] = &input_;
    Enter(PageIndex::kConfirmDisplay);
  }

  // Next, for example: if ConfirmDigit's move names kConfirmDigit2 as the page it jumps from, the
  // walk lands one past it, on kConfirmInput, and kConfirmDigit2 is never entered. The expected
  // paths assume the page indices run consecutively from kInputName through kBeforeLearning.
  void Next() { Move(current().OnWizardNext(sheet), +1, StepDirection::kNext); }
  void Back() { Move(current().OnWizardBack(sheet), -1, StepDirection::kBack); }
  // Choose goes to whichever page the walk is on. Calling it after the walk has left the four
  // pages throws from map::at.
  void Pick(int answer) { page().Choose(answer, sheet); }

  ChannelQuestionPage& page() { return *pages_.at(at); }
  WizardPage& current() { return *pages_.at(at); }

  WizardSheetData sheet;
  PageIndex at = PageIndex::kConfirmDisplay;
  std::vector<PageIndex> visited;
  unsigned buttons = 0;
  ConfirmDisplay display_;
  ConfirmDigit digit_;
  ConfirmDigit2 digit2_;
  ConfirmInput input_;

 private:
  void Move(const PageMove& move, int by, StepDirection direction) {
    ASSERT_TRUE(move.allowed);
    ASSERT_EQ(move.step, direction);
    // Without a named page the move counts from the current one, so Next from kConfirmDisplay
    // lands on kConfirmDigit.
    const PageIndex from = move.jumpFrom.value_or(at);
    Enter(static_cast<PageIndex>(static_cast<int>(from) + by));
  }
  void Enter(PageIndex index) {
    at = index;
    visited.push_back(index);
    // Pages outside the four are recorded but never activated. A further move from them would
    // throw, which is why every scenario stops there.
    if (pages_.count(index) != 0) buttons = pages_.at(index)->OnSetActive(sheet);
  }

  // The map points at this Walk's own members, so a copied Walk would still act on the original's
  // pages.
  std::map<PageIndex, ChannelQuestionPage*> pages_;
};

constexpr PageIndex kName = PageIndex::kInputName;
constexpr PageIndex kDisplay = PageIndex::kConfirmDisplay;
constexpr PageIndex kDigit = PageIndex::kConfirmDigit;
constexpr PageIndex kDigit2 = PageIndex::kConfirmDigit2;
constexpr PageIndex kInput = PageIndex::kConfirmInput;
constexpr PageIndex kBefore = PageIndex::kBeforeLearning;

// One user action: 'n' Next, 'b' Back, '0'..'2' pick that answer.
struct Scenario {
  std::string name;
  std::string actions;
  std::vector<PageIndex> visited;
  // The sheet values expected after the whole action string has run.
  std::int32_t displayMode, digital, hundredKey, inputType;
};

// The second page is reached only when `digital` is 1. Its answer sets hundredKey: 0 for "1 + 2 +
// 3", 1 for the others. That value is kept when a later answer chooses four digits. Any answer
// counts only once Next is pressed on its page.
TEST(ChannelStylePagesTest, WalksWriteTheAnswersAndAskAboutChannel123OnlyForThreeDigits) {
  const std::vector<Scenario> scenarios = {
      {"default answers", "nnn", {kDisplay, kDigit, kInput, kBefore}, 0, 0, 0, 0},
      {"two digits back and forth", "n0nbbn", {kDisplay, kDigit, kInput, kDigit, kDisplay, kDigit}, 0, 0, 0, 0},
      {"three digits, either way", "n1n2nn", {kDisplay, kDigit, kDigit2, kInput, kBefore}, 0, 1, 1, 0},
      {"three digits back from OK/Enter", "n1n1nb", {kDisplay, kDigit, kDigit2, kInput, kDigit2}, 0, 1, 1, 0},
      {"three digits, 100 + 2 + 3, back, four digits",
       "n1n1nbb2nn",
       {kDisplay, kDigit, kDigit2, kInput, kDigit2, kDigit, kInput, kBefore},
       0,
       2,
       1,  // written while three digits were chosen, and kept
       0},
      {"four digits back from OK/Enter", "n2nb", {kDisplay, kDigit, kInput, kDigit}, 0, 2, 0, 0},
      {"decimal, OK needed", "1nn1n", {kDisplay, kDigit, kInput, kBefore}, 1, 0, 0, 1},
      {"back from the first question", "b", {kDisplay, kName}, 0, 0, 0, 0},
      // A changed answer counts only once Next is pressed again.
      {"changed answer without Next", "1nb0", {kDisplay, kDigit, kDisplay}, 1, 0, 0, 0},
      {"three digits, 1 + 2 + 3", "n1n0n", {kDisplay, kDigit, kDigit2, kInput}, 0, 1, 0, 0},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    Walk walk;
    for (char action : s.actions) {
      if (action == 'n') {
        walk.Next();
      } else if (action == 'b') {
        walk.Back();
      } else {
        // '0'..'2' become the answer index by subtracting '0'.
        walk.Pick(action - '0');
      }
    }
    EXPECT_EQ(walk.visited, s.visited);
    EXPECT_EQ(walk.sheet.displayMode, s.displayMode);
    EXPECT_EQ(walk.sheet.digital, s.digital);
    EXPECT_EQ(walk.sheet.hundredKey, s.hundredKey);
    EXPECT_EQ(walk.sheet.inputType, s.inputType);
  }
}

// For each page: a fresh page starts at answer 0, each answer sets its own picture index, answers
// outside the list are ignored, and re-entering restores the current answer's picture.
TEST(ChannelStylePagesTest, EveryAnswerShowsItsPicture) {
  ConfirmDisplay display;
  ConfirmDigit digit;
  ConfirmDigit2 digit2;
  ConfirmInput input;
  struct Case {
    ChannelQuestionPage* page;
    std::vector<int> pictures;  // by answer
  };
  const std::vector<Case> cases = {
      {&display, {11, 9}},
      {&digit, {11, 13, 14}},
      {&digit2, {7, 6, 8}},
      {&input, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page->dialogId());
    ASSERT_EQ(c.page->answerCount(), static_cast<int>(c.pictures.size()));
    WizardSheetData sheet;
    // 3 appears in no page's picture list, so the check below proves OnSetActive wrote the index.
    sheet.pictureIndex = 3;
    // Entering shows the first answer's picture.
    EXPECT_EQ(c.page->OnSetActive(sheet), kButtonBack | kButtonNext);
    EXPECT_EQ(c.page->answer(), 0);
    EXPECT_EQ(sheet.pictureIndex, c.pictures[0]);
    // Runs from the last answer down to 0, so the page ends on answer 0 before the out-of-range
    // checks.
    for (int answer = static_cast<int>(c.pictures.size()) - 1; answer >= 0; --answer) {
      c.page->Choose(answer, sheet);
      EXPECT_EQ(c.page->answer(), answer);
      EXPECT_EQ(sheet.pictureIndex, c.pictures[static_cast<std::size_t>(answer)]);
    }
    // An answer the page has not is ignored.
    c.page->Choose(static_cast<int>(c.pictures.size()), sheet);
    c.page->Choose(-1, sheet);
    EXPECT_EQ(c.page->answer(), 0);
    EXPECT_EQ(sheet.pictureIndex, c.pictures[0]);
    // Coming back after another page changed the picture shows the answer's again.
    c.page->Choose(1, sheet);
    // Stands for another page having changed the shared picture index in between.
    sheet.pictureIndex = 0;
    (void)c.page->OnSetActive(sheet);
    EXPECT_EQ(sheet.pictureIndex, c.pictures[1]);
  }
}

// ConfirmDigit copies displayMode from the sheet on entry, yet answer 1 shows picture 13 in both
// modes.
TEST(ChannelStylePagesTest, TheDigitsPageRemembersTheDisplayModeButShowsTheSamePictures) {
  for (std::int32_t displayMode : {0, 1}) {
    SCOPED_TRACE(displayMode);
    ConfirmDigit digit;
    WizardSheetData sheet;
    sheet.displayMode = displayMode;
    (void)digit.OnSetActive(sheet);
    EXPECT_EQ(digit.displayMode(), displayMode);
    digit.Choose(1, sheet);
    EXPECT_EQ(sheet.pictureIndex, 13);
  }
}

// The texts come from a store with nothing written. ConfirmDigit and ConfirmDigit2 share question
// id 1012 and radio ids 1016-1018 but have their own dialogs and wording.
TEST(ChannelStylePagesTest, QuestionsAndAnswersWithTheirControls) {
  quorvane::testing::TempDir dir;
  SettingsStore store{platform::RegistryLocations{dir.File("machine"), dir.File("config")}};
  LanguageTable texts(store);
  ConfirmDisplay display;
  ConfirmDigit digit;
  ConfirmDigit2 digit2;
  ConfirmInput input;
  struct Case {
    ChannelQuestionPage* page;
    int dialog;
    int questionId;
    std::string question;
    std::vector<int> radios;
    std::vector<std::string> answers;
  };
  const std::vector<Case> cases = {
      {&display,
       105,
       1057,
       "How does your satellite or cable TV set top box show the channel number?",
       {1013, 1014},
       {"Without Decimal", "With Decimal"}},
      {&digit,
       135,
       1012,
       "What is the maximum number of digits your TV set top box will wait before change channel?",
       {1016, 1017, 1018},
       {"Two digits", "Three digits", "Four digits"}},
      {&digit2,
       190,
       1012,
       "What do you enter to switch to channel 123?",
       {1016, 1017, 1018},
       {"1 + 2 + 3", "100 + 2 + 3", "Either way"}},
      {&input,
       136,
       1022,
       "What do you change channel?",
       {1020, 1021},
       {"Press only numeric keys", "Press OK or Enter after numeric keys"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    EXPECT_EQ(c.page->dialogId(), c.dialog);
    EXPECT_EQ(c.page->questionId(), c.questionId);
    const auto loaded = c.page->LoadTexts(texts);
    EXPECT_EQ(loaded.question, c.question);
    EXPECT_EQ(loaded.answers, c.answers);
    std::vector<int> radios;
    for (const ChannelAnswer& answer : c.page->answers()) radios.push_back(answer.radioId);
    EXPECT_EQ(radios, c.radios);
  }
}

}  // namespace
}  // namespace quorvane::wizard
