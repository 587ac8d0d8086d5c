// The learning, test and finish pages inside the wizard sheet: a failed
// test lands on the preparation page and learning starts from nothing;
// going back from the power test finds every key accepted; a correct run
// reaches the finish page and registers the box.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>

#include "common/settings/DeviceRegistry.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/finish/ReadyToUsePage.h"
#include "wizard/learning/LearningPage.h"
#include "wizard/sheet/WizardSheet.h"
#include "wizard/tests-pages/KeyTestPage.h"

namespace quorvane::wizard {
namespace {

using sim::RemoteKey;
using testing::LearningWorld;

// The pages of the other facilities, reduced to what the flow needs.
class StandInPage final : public WizardPage {
 public:
  explicit StandInPage(PageIndex index) : index_(index) {}
  PageIndex index() const override { return index_; }
  unsigned OnSetActive(WizardSheetData&) override { return kButtonBack | kButtonNext; }
  PageMove OnWizardNext(WizardSheetData& sheet) override {
    if (index_ == PageIndex::kInputName) {
      sheet.deviceName = "Cable";
      sheet.brandName = "User Defined";
    }
    if (index_ == PageIndex::kBeforeLearning) sheet.startAfresh = true;
    if (index_ == PageIndex::kIrSignalSpeed) sheet.intervalSpeed = 500;
    // The move is allowed and has no jump target, so the sheet simply steps to the following
    // index.
    return PageMove{true, std::nullopt, StepDirection::kNext};
  }
  PageMove OnWizardBack(WizardSheetData&) override { return PageMove{true, std::nullopt, StepDirection::kBack}; }

 private:
  PageIndex index_;
};

class LearningFlowTest : public ::testing::Test {
 protected:
  // The sheet is built on the same store and texts that the pages use, so whatever the finish page
  // writes can be read back from world.store at the end of a test.
  LearningFlowTest() : sheet(world.store, world.texts, "0409") {
    // The empty braces fill the slot where LearningPageTest passes a close-request callback; none
    // of the flow tests here make the device busy.
    learning = std::make_unique<LearningPage>(LearningPage::Services{
        world.store, world.texts, world.loop(), world.prompts, world.Capture(), {}, world.Folders()});
    power = std::make_unique<CTestPowerKey>(KeyTestPage::Services{world.texts, world.prompts, world.Capture()});
    channel = std::make_unique<CTestConductionPage>(KeyTestPage::Services{world.texts, world.prompts, world.Capture()});
    // Both callbacks return true whatever they are given, so the checks they make during Finish
    // always pass.
    ReadyToUsePage::Services services{world.store,
                                      world.texts,
                                      world.prompts,
                                      world.folder.dir.path() + "/data",
                                      [](std::uint32_t, std::uint64_t, std::int64_t) { return true; },
                                      [](std::uint64_t) { return true; }};
    finish = std::make_unique<ReadyToUsePage>(std::move(services));
    // Each index below kPageCount gets one page, added in index order. The four real pages take
    // their own slots, and every other slot gets a StandInPage that is kept in standIns for as
    // long as the fixture lives.
    for (int i = 0; i < kPageCount; ++i) {
      const auto index = static_cast<PageIndex>(i);
      switch (index) {
        case PageIndex::kLearning:
          sheet.AddPage(*learning);
          break;
        case PageIndex::kTestPowerKey:
          sheet.AddPage(*power);
          break;
        case PageIndex::kTestConduction:
          sheet.AddPage(*channel);
          break;
        case PageIndex::kReadyToUse:
          sheet.AddPage(*finish);
          break;
        default:
          standIns[static_cast<std::size_t>(i)] = std::make_unique<StandInPage>(index);
          sheet.AddPage(*standIns[static_cast<std::size_t>(i)]);
      }
    }
    sheet.Start();
    for (int i = 0; i < static_cast<int>(PageIndex::kLearning); ++i) EXPECT_TRUE(sheet.Next());
  }

  // A plain box has eleven rows, #0 to #9 and then Power, and each is accepted after two equal
  // presses. That is why this presses each digit twice and then Power twice, in row order.
  void LearnPlainBox() {
    for (int d = 0; d < 10; ++d) {
      ASSERT_TRUE(world.Press(static_cast<RemoteKey>(d)));
      ASSERT_TRUE(world.Press(static_cast<RemoteKey>(d)));
    }
    ASSERT_TRUE(world.Press(RemoteKey::kPower));
    ASSERT_TRUE(world.Press(RemoteKey::kPower));
    sheet.SetButtons(kButtonBack | kButtonNext);  // what the page's view hands on
  }

  LearningWorld world;
  WizardSheet sheet;
  std::unique_ptr<LearningPage> learning;
  std::unique_ptr<CTestPowerKey> power;
  std::unique_ptr<CTestConductionPage> channel;
  std::unique_ptr<ReadyToUsePage> finish;
  std::array<std::unique_ptr<StandInPage>, kPageCount> standIns;
};

// A key test answered kMissing does not go forward. It jumps back to the preparation page with
// testResult 0, and the learning page entered from there has lost every key.
TEST_F(LearningFlowTest, AFailedTestLandsOnThePreparationPageAndLearningStartsAfresh) {
  ASSERT_EQ(sheet.current(), PageIndex::kLearning);
  EXPECT_EQ(sheet.buttons(), kButtonBack);
  LearnPlainBox();
  ASSERT_TRUE(sheet.Next());
  ASSERT_EQ(sheet.current(), PageIndex::kTestPowerKey);
  // Leaving the page releases the capture device, and the power test then opens it for itself.
  EXPECT_FALSE(learning->deviceOpen());  // left: the device is let go
  EXPECT_TRUE(power->deviceOpen());

  // With kMissing, this Next jumps to kBeforeLearning rather than to kTestConduction, and the
  // power test lets go of the device.
  power->Choose(KeyTestPage::Answer::kMissing);
  ASSERT_TRUE(sheet.Next());
  EXPECT_EQ(sheet.current(), PageIndex::kBeforeLearning);
  EXPECT_EQ(sheet.data().testResult, 0);
  EXPECT_FALSE(power->deviceOpen());

  ASSERT_TRUE(sheet.Next());
  ASSERT_EQ(sheet.current(), PageIndex::kLearning);
  EXPECT_EQ(learning->acceptedCount(), 0);
  EXPECT_TRUE(learning->keySet().empty());
  EXPECT_EQ(sheet.buttons(), kButtonBack);
  for (const auto& row : learning->rows()) EXPECT_EQ(row.result, "") << row.label;
}

// Back from the power test re-enters the learning page without startAfresh. All eleven keys still
// count as accepted, Next is offered at once, and the device is not reopened.
TEST_F(LearningFlowTest, BackFromThePowerTestShowsTheKeysLearned) {
  LearnPlainBox();
  ASSERT_TRUE(sheet.Next());
  ASSERT_TRUE(sheet.Back());
  ASSERT_EQ(sheet.current(), PageIndex::kLearning);
  EXPECT_EQ(sheet.buttons(), kButtonBack | kButtonNext);
  EXPECT_EQ(learning->acceptedCount(), 11);
  EXPECT_FALSE(learning->deviceOpen());
}

// Both tests are answered kCorrect. Since the test pages' views are not part of this fixture,
// SetButtons stands in for what they would report after each answer.
TEST_F(LearningFlowTest, ACorrectRunRegistersTheLearnedBox) {
  LearnPlainBox();
  ASSERT_TRUE(sheet.Next());
  power->Choose(KeyTestPage::Answer::kCorrect);
  sheet.SetButtons(kButtonBack | kButtonNext);
  ASSERT_TRUE(sheet.Next());
  ASSERT_EQ(sheet.current(), PageIndex::kTestConduction);
  // Back to the power test and forward again: the answer holds.
  ASSERT_TRUE(sheet.Back());
  EXPECT_EQ(sheet.buttons(), kButtonBack | kButtonNext);
  ASSERT_TRUE(sheet.Next());
  channel->Choose(KeyTestPage::Answer::kCorrect);
  sheet.SetButtons(kButtonBack | kButtonNext);
  // Two Nexts are needed to get from the conduction test to the finish page.
  ASSERT_TRUE(sheet.Next());
  ASSERT_TRUE(sheet.Next());
  ASSERT_EQ(sheet.current(), PageIndex::kReadyToUse);
  EXPECT_EQ(sheet.buttons(), kButtonBack | kButtonFinish);
  ASSERT_TRUE(sheet.Finish());

  // Finish stores the device name under kDeviceKeyPath. A subkey with that name holds the model
  // file path and the interval speed.
  EXPECT_EQ(world.store.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device"), "Cable");
  const std::string modelFile =
      world.store.ReadString(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\Cable", "ModelFile").value_or("");
  // This is 50001.txt, as in the five-brand case of LearningPageTest: the new user brand is added
  // with 50000.txt as its "Not listed" file, and the learned box gets 50001.txt.
  EXPECT_EQ(modelFile, world.dbFolder + "/50001.txt");
  const auto keys = keydb::ReadKeyFile(modelFile);
  ASSERT_TRUE(keys.ok());
  // Twelve records: the eleven learned keys, plus a filler on position 10, where a plain box has
  // no OK key.
  EXPECT_EQ(keys->keys.size(), 12u);
  EXPECT_EQ(world.store.ReadDword(Hive::CurrentUser, std::string(kDeviceKeyPath) + "\\Cable", "IntervalSpeed"), 500u);
}

}  // namespace
}  // namespace quorvane::wizard
