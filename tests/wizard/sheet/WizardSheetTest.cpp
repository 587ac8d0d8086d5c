// The wizard sheet: its fields at construction, the moves between pages
// (plain, refused, skipping, jumping back to the preparation page), the
// banner and picture after each step message, Finish, the cancel question
// and what the sheet does when it goes.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/wizard/app/RecordingWindow.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "wizard/pages-intro/ChannelStylePages.h"
#include "wizard/pages-intro/IdentificationPages.h"
#include "wizard/sheet/MediaCenterWindow.h"
#include "wizard/sheet/WizardSheet.h"

namespace quorvane::wizard {
namespace {

// The buttons a scripted page returns when the test does not set them.
constexpr unsigned kBackNext = kButtonBack | kButtonNext;

// A page that does what the test tells it and logs what the sheet asks.
class ScriptedPage final : public WizardPage {
 public:
  // log_ is held by reference; in the fixture pages_ is declared after log_, so the pages are
  // destroyed before the log.
  ScriptedPage(PageIndex index, std::vector<std::string>& log) : index_(index), log_(log) {}

  PageIndex index() const override { return index_; }
  // onActive runs before the buttons are returned, letting a test change the sheet when the page
  // is entered.
  unsigned OnSetActive(WizardSheetData& sheet) override {
    log_.push_back("active " + Name());
    if (onActive) onActive(sheet);
    return buttons;
  }
  PageMove OnWizardNext(WizardSheetData& sheet) override {
    log_.push_back("next " + Name());
    // Without a script, Next is an allowed plain step with no jump.
    return next ? next(sheet) : PageMove{true, std::nullopt, StepDirection::kNext};
  }
  PageMove OnWizardBack(WizardSheetData& sheet) override {
    log_.push_back("back " + Name());
    return back ? back(sheet) : PageMove{true, std::nullopt, StepDirection::kBack};
  }
  bool OnWizardFinish(WizardSheetData&) override {
    log_.push_back("finish " + Name());
    return finishes;
  }
  void OnKillActive(WizardSheetData&) override { log_.push_back("kill " + Name()); }
  void OnCancelQuestion(WizardSheetData&) override { log_.push_back("question " + Name()); }
  void OnCancelAnswered(WizardSheetData&, bool ends) override {
    log_.push_back(std::string(ends ? "ends " : "goes on ") + Name());
  }

  unsigned buttons = kBackNext;
  std::function<PageMove(WizardSheetData&)> next;
  std::function<PageMove(WizardSheetData&)> back;
  std::function<void(WizardSheetData&)> onActive;
  bool finishes = true;

 private:
  // The enum value as a number, which is why the expected logs hold indices rather than names.
  std::string Name() const { return std::to_string(static_cast<int>(index_)); }

  PageIndex index_;
  std::vector<std::string>& log_;
};

// Records every question and message; AskYesNo answers with whatever `answer` holds.
class RecordingPrompts final : public WizardPrompts {
 public:
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    return answer;
  }
  void ShowOk(const std::string& text) override { shown.push_back(text); }

  bool answer = false;
  std::vector<std::string> asked;
  std::vector<std::string> shown;
};

class WizardSheetTest : public ::testing::Test {
 protected:
  // A sheet with scripted pages at every index but those in `leftOut`.
  std::unique_ptr<WizardSheet> MakeSheet(std::string_view languageId = "0409",
                                         std::vector<PageIndex> leftOut = {}) {
    auto sheet = std::make_unique<WizardSheet>(store_, texts_, languageId);
    pages_.clear();
    for (int i = 0; i < kPageCount; ++i) {
      const auto index = static_cast<PageIndex>(i);
      pages_.push_back(std::make_unique<ScriptedPage>(index, log_));
      if (std::find(leftOut.begin(), leftOut.end(), index) == leftOut.end()) sheet->AddPage(*pages_.back());
    }
    return sheet;
  }
  // Valid because pages_ is filled in index order from 0 to kPageCount - 1.
  ScriptedPage& Page(PageIndex index) { return *pages_[static_cast<std::size_t>(index)]; }

  testing::TempDir folder_;
  // The comma expression points the settings locations into folder_ before store_, declared next,
  // is constructed; the bool only gives it a place in the initialization order.
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  SettingsStore store_;
  LanguageTable texts_{store_};
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<ScriptedPage>> pages_;
};

// The value under the country key named by the user's language id gives the country code, and so
// the index; the first banner after leaving the welcome page is that set's kGetReady banner, e.g.
// rcger gives 310.
TEST_F(WizardSheetTest, ConstructionTakesTheLanguageIndexFromTheCountryMapOfTheUsersLanguage) {
  const struct {
    const char* mapped;  // the map's value for French (Canada), 0C0C; null: none
    const char* languageId;
    int index;
    int firstBanner;  // after Next on the welcome page
  } cases[] = {
      {"rcfrc", "0C0C", 1, 270},
      {"rcfre", "0C0C", 1, 270},
      {"rcger", "0C0C", 3, 310},
      {"rcsim", "0C0C", 9, 360},
      {"rcxyz", "0C0C", 0, 380},
      {"", "0C0C", 0, 380},
      {nullptr, "0C0C", 0, 380},
      // Only the value named by the user's language counts.
      {"rcfrc", "0409", 0, 380},
  };
  for (const auto& c : cases) {
    // All rows share one store, so each row writes or deletes the value for itself.
    if (c.mapped != nullptr) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, lang_keys::kCountryKey, "0C0C", c.mapped));
    } else {
      store_.DeleteValue(Hive::LocalMachine, lang_keys::kCountryKey, "0C0C");
    }
    auto sheet = MakeSheet(c.languageId);
    EXPECT_EQ(sheet->data().languageIndex, c.index) << (c.mapped ? c.mapped : "(none)");
    // The banner stays unset until a step message has been handled.
    EXPECT_FALSE(sheet->bannerResource().has_value());  // no banner before the first step
    sheet->Start();
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->bannerResource(), c.firstBanner) << (c.mapped ? c.mapped : "(none)");
  }
}

// Both launch modes start from the same fields; picture 0 gives background 139.
TEST_F(WizardSheetTest, ConstructionFillsTheFieldsAndTheCaption) {
  for (LaunchMode mode : {LaunchMode::kNormal, LaunchMode::kMediaCenter}) {
    WizardSheet sheet(store_, texts_, "0409", mode);
    const WizardSheetData& d = sheet.data();
    EXPECT_EQ(d.launchMode, mode);
    EXPECT_EQ(d.caption, "Keywise");  // no language file here: the built-in text
    EXPECT_EQ(d.intervalSpeed, 0);
    EXPECT_EQ(d.testResult, 0);
    EXPECT_EQ(d.useDatabase, 0);
    EXPECT_EQ(d.displayMode + d.digital + d.hundredKey + d.inputType, 0);
    EXPECT_TRUE(d.modelFile.empty() && d.brandName.empty() && d.deviceName.empty() && d.cataloguePath.empty());
    EXPECT_FALSE(d.startAfresh);
    EXPECT_EQ(d.pictureIndex, 0);
    EXPECT_EQ(sheet.backgroundResource(), 139);
    EXPECT_FALSE(sheet.current().has_value());
  }
}

// testResult 1 and digital 1 take the path that steps through every page in order; e.g. leaving
// page 6 forward gives 385 with picture 3, the kLearning banner 380 + 5 and the picture named by
// the (136, Next) cell.
TEST_F(WizardSheetTest, WalkingForwardAndBackShowsTheBannerAndPictureOfEachStep) {
  auto sheet = MakeSheet();
  sheet->data().testResult = 1;
  sheet->data().digital = 1;
  Page(PageIndex::kWelcome).buttons = kButtonNext;
  Page(PageIndex::kReadyToUse).buttons = kButtonBack | kButtonFinish;
  sheet->Start();
  EXPECT_EQ(sheet->current(), PageIndex::kWelcome);
  EXPECT_EQ(sheet->buttons(), kButtonNext);

  // After leaving page i forward: (banner, picture).
  const std::pair<int, int> forward[] = {{380, 2}, {381, 0}, {382, 0}, {383, 0}, {383, 0}, {384, 0},
                                         {385, 3}, {385, 0}, {386, 0}, {386, 0}, {387, 0}, {388, 15}};
  // Row i of forward is what leaving page i by Next must show.
  for (int i = 0; i < kPageCount - 1; ++i) {
    ASSERT_TRUE(sheet->Next()) << i;
    EXPECT_EQ(sheet->current(), static_cast<PageIndex>(i + 1));
    EXPECT_EQ(sheet->bannerResource(), forward[i].first) << "leaving " << i;
    EXPECT_EQ(sheet->data().pictureIndex, forward[i].second) << "leaving " << i;
  }
  EXPECT_EQ(sheet->buttons(), kButtonBack | kButtonFinish);
  // Next from the last page is refused and the sheet stays where it is.
  EXPECT_FALSE(sheet->Next());  // nothing after the finish page
  EXPECT_EQ(sheet->current(), PageIndex::kReadyToUse);

  // After leaving page i backward, from the finish page down to page 1;
  // the learning page's picture stays until the display page is left.
  const std::pair<int, int> backward[] = {{185, 1}, {380, 2}, {381, 0}, {382, 3}, {383, 3}, {383, 3},
                                          {384, 3}, {385, 3}, {385, 0}, {386, 0}, {386, 0}, {387, 0}};
  // Row i - 1 of backward is what leaving page i by Back must show; leaving page 1 gives the plain
  // banner 185 with picture 1.
  for (int i = kPageCount - 1; i >= 1; --i) {
    ASSERT_TRUE(sheet->Back()) << i;
    EXPECT_EQ(sheet->current(), static_cast<PageIndex>(i - 1));
    EXPECT_EQ(sheet->bannerResource(), backward[i - 1].first) << "leaving " << i;
    EXPECT_EQ(sheet->data().pictureIndex, backward[i - 1].second) << "leaving " << i;
  }
  EXPECT_FALSE(sheet->Back());  // nothing before the welcome page
  // Picture 1 maps to bitmap 288, the last picture set on the way back.
  EXPECT_EQ(sheet->backgroundResource(), 288);  // picture 1
}

// The order is: the page is asked, then left, the next page is entered, and the step message is
// handled last, so a picture named by the cell overwrites one set on entry (9 becomes 3), while a
// cell with no picture keeps it (11).
TEST_F(WizardSheetTest, AMoveAsksThePageThenLeavesItThenEntersTheNextThenHandlesTheStep) {
  auto sheet = MakeSheet();
  // The page shows its own picture when entered; the step message that
  // follows the move has the last word where its cell names a picture.
  Page(PageIndex::kBeforeLearning).onActive = [](WizardSheetData& d) { d.pictureIndex = 9; };
  Page(PageIndex::kConfirmDisplay).onActive = [](WizardSheetData& d) { d.pictureIndex = 11; };
  sheet->Start();
  // SetActivePage goes straight to a page; the log is cleared after it so only the Next is
  // recorded.
  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kConfirmInput));
  log_.clear();
  ASSERT_TRUE(sheet->Next());
  EXPECT_EQ(log_, (std::vector<std::string>{"next 6", "kill 6", "active 7"}));
  EXPECT_EQ(sheet->data().pictureIndex, 3);  // (136, Next) names picture 3

  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kInputName));
  ASSERT_TRUE(sheet->Next());
  EXPECT_EQ(sheet->data().pictureIndex, 11);  // (140, Next) leaves the page's picture
}

// A refused move must neither leave nor enter a page nor change the display.
TEST_F(WizardSheetTest, ARefusedMoveStaysAndShowsNoStep) {
  auto sheet = MakeSheet();
  Page(PageIndex::kLearning).back = [](WizardSheetData&) {
    return PageMove{false, std::nullopt, StepDirection::kBack};
  };
  Page(PageIndex::kLearning).next = [](WizardSheetData&) {
    return PageMove{false, std::nullopt, StepDirection::kNext};
  };
  sheet->Start();
  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kLearning));
  // Sets a known banner and picture first, so "unchanged" is checked against real values rather
  // than the unset ones.
  sheet->Step(1, 141);
  const auto banner = sheet->bannerResource();
  const int picture = sheet->data().pictureIndex;
  log_.clear();
  EXPECT_FALSE(sheet->Back());
  EXPECT_FALSE(sheet->Next());
  EXPECT_EQ(sheet->current(), PageIndex::kLearning);
  EXPECT_EQ(log_, (std::vector<std::string>{"back 8", "next 8"}));
  EXPECT_EQ(sheet->bannerResource(), banner);
  EXPECT_EQ(sheet->data().pictureIndex, picture);
}

// Absent pages are skipped in both directions: Start picks the first present page, Next from page
// 1 passes pages 2 and 3, and moves or jumps onto an absent page are refused.
TEST_F(WizardSheetTest, PagesLeftOutArePassedOver) {
  auto sheet = MakeSheet("0409", {PageIndex::kWelcome, PageIndex::kInputName, PageIndex::kConfirmDisplay,
                                  PageIndex::kReadyToUse});
  EXPECT_FALSE(sheet->HasPage(PageIndex::kWelcome));
  sheet->Start();
  EXPECT_EQ(sheet->current(), PageIndex::kGetReady);
  ASSERT_TRUE(sheet->Next());
  EXPECT_EQ(sheet->current(), PageIndex::kConfirmDigit);
  ASSERT_TRUE(sheet->Back());
  EXPECT_EQ(sheet->current(), PageIndex::kGetReady);
  EXPECT_FALSE(sheet->Back());
  EXPECT_FALSE(sheet->SetActivePage(PageIndex::kReadyToUse));
  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kIrSignalSpeed));
  // With the finish page missing there is nothing after this page, so Next fails and the page
  // stays current.
  EXPECT_FALSE(sheet->Next());  // the finish page is not there
  EXPECT_EQ(sheet->current(), PageIndex::kIrSignalSpeed);
}

// The channel-entry pages themselves decide whether the channel-123 page is
// asked: only for three digits, on the way forward and on the way back.
TEST_F(WizardSheetTest, TheChannel123PageIsVisitedOnlyForThreeDigitChannels) {
  const struct {
    int digitAnswer;  // 0 two, 1 three, 2 four digits
    std::vector<PageIndex> forward;
    std::vector<PageIndex> backward;
    // 384 is the kConfirmInput banner and 383 kMaxDigit, matching the step table's cells for
    // leaving 135 forward.
    int bannerAfterDigits;
  } cases[] = {
      {0,
       {PageIndex::kConfirmDigit, PageIndex::kConfirmInput, PageIndex::kBeforeLearning},
       {PageIndex::kConfirmInput, PageIndex::kConfirmDigit, PageIndex::kConfirmDisplay},
       384},
      {1,
       {PageIndex::kConfirmDigit, PageIndex::kConfirmDigit2, PageIndex::kConfirmInput, PageIndex::kBeforeLearning},
       {PageIndex::kConfirmInput, PageIndex::kConfirmDigit2, PageIndex::kConfirmDigit, PageIndex::kConfirmDisplay},
       383},
      {2,
       {PageIndex::kConfirmDigit, PageIndex::kConfirmInput, PageIndex::kBeforeLearning},
       {PageIndex::kConfirmInput, PageIndex::kConfirmDigit, PageIndex::kConfirmDisplay},
       384},
  };
  for (const auto& c : cases) {
    auto sheet = MakeSheet();
    // The real pages are added after the scripted ones at the same indices, so the sheet drives
    // these four, and the digit page's own rule picks the route.
    ConfirmDisplay display;
    ConfirmDigit digits;
    ConfirmDigit2 channel123;
    ConfirmInput okEnter;
    for (WizardPage* page : std::initializer_list<WizardPage*>{&display, &digits, &channel123, &okEnter}) {
      sheet->AddPage(*page);
    }
    sheet->Start();
    ASSERT_TRUE(sheet->SetActivePage(PageIndex::kConfirmDisplay));
    std::vector<PageIndex> visited;
    ASSERT_TRUE(sheet->Next());
    visited.push_back(*sheet->current());
    // The answer is stored in the sheet; the end of the loop checks it as digital.
    digits.Choose(c.digitAnswer, sheet->data());
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->bannerResource(), c.bannerAfterDigits) << c.digitAnswer;
    visited.push_back(*sheet->current());
    while (sheet->current() != PageIndex::kBeforeLearning) {
      ASSERT_TRUE(sheet->Next());
      visited.push_back(*sheet->current());
    }
    EXPECT_EQ(visited, c.forward) << c.digitAnswer;

    visited.clear();
    // The way back must mirror the way forward, including whether the channel-123 page is visited.
    ASSERT_TRUE(sheet->Back());
    visited.push_back(*sheet->current());
    while (sheet->current() != PageIndex::kConfirmDisplay) {
      ASSERT_TRUE(sheet->Back());
      visited.push_back(*sheet->current());
    }
    EXPECT_EQ(visited, c.backward) << c.digitAnswer;
    EXPECT_EQ(sheet->data().digital, c.digitAnswer);
  }
}

// A failed test answers with jumpFrom kConfirmInput, so the sheet moves as if Next came from that
// page: it lands on the preparation page without entering page 6 and shows that cell's kLearning
// banner with picture 3.
TEST_F(WizardSheetTest, AFailedTestLandsOnThePreparationPageWhoseNextStartsLearningAfresh) {
  for (PageIndex test : {PageIndex::kTestPowerKey, PageIndex::kTestConduction}) {
    auto sheet = MakeSheet();
    BeforeLearningPage preparation;
    // The real preparation page takes the place of the scripted one, so its Next sets startAfresh.
    sheet->AddPage(preparation);
    // The test pages' rule: "Some keys are missing." goes back to the
    // preparation page by moving on from the page before it.
    Page(test).next = [](WizardSheetData& d) {
      return d.testResult == 1 ? PageMove{true, std::nullopt, StepDirection::kNext}
                               : PageMove{true, PageIndex::kConfirmInput, StepDirection::kNext};
    };
    sheet->Start();
    ASSERT_TRUE(sheet->SetActivePage(test));
    // 0 is the failing answer here; only 1 lets the test page go on.
    sheet->data().testResult = 0;
    log_.clear();
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->current(), PageIndex::kBeforeLearning);
    // The page it moved on from is passed over, not entered.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "active 6"), 0);
    EXPECT_EQ(sheet->bannerResource(), 385);  // the Learning step
    EXPECT_EQ(sheet->data().pictureIndex, 3);
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->current(), PageIndex::kLearning);
    EXPECT_TRUE(sheet->data().startAfresh);

    // A correct answer goes on.
    ASSERT_TRUE(sheet->SetActivePage(test));
    sheet->data().testResult = 1;
    ASSERT_TRUE(sheet->Next());
    // A passed test takes an ordinary step to the next index.
    EXPECT_EQ(sheet->current(), static_cast<PageIndex>(static_cast<int>(test) + 1));
  }
}

// Before Start there is no page to ask, so Finish fails without a call; afterwards the page's
// answer alone decides, and the count of 2 shows it was asked on both tries.
TEST_F(WizardSheetTest, FinishClosesOnlyWhenThePageAgrees) {
  auto sheet = MakeSheet();
  EXPECT_FALSE(sheet->Finish());  // no page yet
  sheet->Start();
  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kReadyToUse));
  Page(PageIndex::kReadyToUse).finishes = false;
  EXPECT_FALSE(sheet->Finish());
  Page(PageIndex::kReadyToUse).finishes = true;
  EXPECT_TRUE(sheet->Finish());
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "finish 12"), 2);
}

TEST_F(WizardSheetTest, CancelAsksWhetherToEndTheUnfinishedLearning) {
  auto sheet = MakeSheet();
  RecordingPrompts prompts;
  prompts.answer = true;
  // With no current page the question is still asked and its answer returned; there is just no
  // page to tell.
  EXPECT_TRUE(sheet->QueryCancel(prompts));  // no page yet: only the question
  prompts.asked.clear();
  sheet->Start();
  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kLearning));
  log_.clear();
  for (bool yes : {false, true}) {
    prompts.answer = yes;
    // QueryCancel returns the user's answer: true ends the wizard.
    EXPECT_EQ(sheet->QueryCancel(prompts), yes);
  }
  // The current page hears of the question and of the answer.
  EXPECT_EQ(log_, (std::vector<std::string>{"question 8", "goes on 8", "question 8", "ends 8"}));
  // Both tries show the same built-in text, and no OK message is used.
  EXPECT_EQ(prompts.asked, std::vector<std::string>(
                               2, "IR learning is not completed! Do you want to end the process?"));
  EXPECT_TRUE(prompts.shown.empty());
}

using testing::RecordingWindow;

// Destroy tells the current page once, clears IRLLock and posts one restore command to the media
// center window; the second Destroy adds neither a log entry nor a message.
TEST_F(WizardSheetTest, GoingAwayUnlocksThePlugInAndRestoresMediaCenterOnce) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  RecordingWindow mediaCenter(kMediaCenterClass, kMediaCenterTitle);
  ASSERT_TRUE(mediaCenter.ok());
  // IRLLock starts set, so the check below shows Destroy reset it.
  ASSERT_TRUE(store_.WriteDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock", 1));

  auto sheet = MakeSheet();
  sheet->Start();
  ASSERT_TRUE(sheet->SetActivePage(PageIndex::kLearning));
  log_.clear();
  sheet->Destroy();
  sheet->Destroy();
  EXPECT_EQ(log_, std::vector<std::string>{"kill 8"});
  EXPECT_EQ(store_.ReadDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock"), 0u);
  // Waits for the first message, then collects any others, so a second restore would be counted.
  mediaCenter.WaitFor(1);
  mediaCenter.Drain();
  ASSERT_EQ(mediaCenter.received.size(), 1u);
  EXPECT_EQ(mediaCenter.received[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(mediaCenter.received[0].wParam, SC_RESTORE);
}

// Only a window matching both class and title counts: one with the same class and another title
// gets no message.
TEST_F(WizardSheetTest, OnlyTheMediaCenterWindowByClassAndTitleIsRestored) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.ok()) << bus.error();
  RecordingWindow other(kMediaCenterClass, "Windows Media Player");
  ASSERT_TRUE(other.ok());
  auto sheet = MakeSheet();
  sheet->Start();
  sheet->Destroy();
  other.Drain();
  EXPECT_TRUE(other.received.empty());
  // The key is created where it was missing.
  EXPECT_EQ(store_.ReadDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock"), 0u);
}

}  // namespace
}  // namespace quorvane::wizard
