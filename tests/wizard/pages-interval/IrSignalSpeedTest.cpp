// The interval page: the choice list, the custom value with its arrows and
// edit box, which keypad keys are enabled, the codes loaded from the key
// file, and the keypad sending through an in-process simulated device after
// the interval, on a simulated clock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/keydb/KeyFile.h"
#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/capture/CaptureApi.h"
#include "platform/capture/ComPtr.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/loop/EventLoop.h"
#include "sim/InProcessDevice.h"
#include "sim/SimulatedHardware.h"
#include "tests/support/TempDir.h"
#include "wizard/pages-interval/IrSignalSpeed.h"

namespace quorvane::wizard {
namespace {

using namespace std::chrono_literals;

// Records the text of each question and each OK box in order, and answers every question yes, so a
// test can read back exactly what the page showed.
class RecordingPrompts : public WizardPrompts {
 public:
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    return true;
  }
  void ShowOk(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> asked;
  std::vector<std::string> shown;
};

// Each rejected custom value is expected to show this text once; a case's `messages` is the number
// of copies `shown` must hold.
const std::string kRangeMessage = "Enter an integer between 100 and 2000.";

class IrSignalSpeedTest : public ::testing::Test {
 protected:
  // The loop and the hardware share clock_, so one Advance both fires the loop's timers and moves
  // the simulated box's time.
  void SetUp() override {
    auto loop = platform::EventLoop::Create(clock_);
    ASSERT_TRUE(loop.ok());
    loop_ = std::move(loop.value());
    hardware_ = std::make_shared<sim::SimulatedHardware>(clock_, 11);
    // The factory reads deviceConnected_ each time it runs, not when the page is built. That lets
    // the no-device test connect the box between two visits.
    page_ = std::make_unique<IrSignalSpeed>(texts_, prompts_, *loop_, [this] { return MakeFinder(); });
  }
  // Destroys the page while the loop, hardware and prompts it was given still exist.
  void TearDown() override { page_.reset(); }

  // With deviceConnected_ false the finder gets no source at all. The page reports that through
  // AskYesNo with its init-failed text.
  std::unique_ptr<platform::CaptureDeviceFinder> MakeFinder() {
    std::vector<std::shared_ptr<platform::CaptureDeviceSource>> sources;
    if (deviceConnected_) sources.push_back(sim::MakeInProcessDeviceSource(hardware_));
    return std::make_unique<platform::CaptureDeviceFinder>(std::move(sources));
  }

  // Learns `keys` from the simulated remote into key positions 0.., as the
  // learning page would, and writes them as the sheet's key file.
  void WriteLearnedKeyFile(const std::vector<sim::RemoteKey>& keys) {
    // Learns each key through the capture API, as the learning page does: select, create the
    // learning object on the finder's filter, IRInit, then per key StartLearning, a press aimed at
    // the sensor and GetLearnedCode. Any failed step ends the helper through its ASSERT.
    platform::CaptureDeviceFinder finder({sim::MakeInProcessDeviceSource(hardware_)});
    ASSERT_EQ(finder.Select(1), platform::S_OK);
    platform::ComPtr<platform::IRemoteLearning> learning;
    ASSERT_EQ(platform::CreateRemoteLearning(finder.Filter(), learning.Put()), platform::S_OK);
    ASSERT_EQ(learning->IRInit(finder.Filter()), platform::S_OK);
    keydb::CRemoteKeyList list;
    for (sim::RemoteKey key : keys) {
      ASSERT_EQ(learning->StartLearning(), platform::S_OK);
      hardware_->Press(key, sim::Aim::kSensor);
      keydb::CKeyList record;
      // Ids follow the list size, so the n-th key in `keys` lands at position n: 0, 1, 2, ...
      record.id = static_cast<std::int32_t>(list.size());
      ASSERT_EQ(learning->GetLearnedCode(record.code.data(), 512), platform::S_OK);
      list.Append(record);
    }
    // keyFile_ lies under "db/", which the temporary folder does not have until this call creates
    // it.
    std::filesystem::create_directories(std::filesystem::path(keyFile_).parent_path());
    ASSERT_EQ(keydb::WriteKeyFile(keyFile_, list).outcome, keydb::KeyFileWriteOutcome::Written);
    // The page reads its key file from here on OnSetActive; CodesComeFromTheKeyFileOnEveryEntry
    // checks that keyFile() matches.
    sheet_.modelFile = keyFile_;
  }

  // The keys the box received, as "key@ms since the first press".
  std::vector<std::string> Received(platform::MonoTime since) {
    std::vector<std::string> out;
    const auto status = hardware_->Status();
    // base is how far `since` lies after start_, in ms. Subtracting it rebases every at_ms to
    // `since`: with `since` 300 ms after start_, a line at 1300 reads "key@1000".
    const long base = std::chrono::duration_cast<std::chrono::milliseconds>(since - start_).count();
    for (const auto& line : status.received) out.push_back(line.key + "@" + std::to_string(line.at_ms - base));
    return out;
  }

  quorvane::testing::TempDir dir_;
  // Settings live in two files inside dir_, so nothing outside the test's temporary folder is read
  // or written.
  SettingsStore store_{platform::RegistryLocations{dir_.File("machine"), dir_.File("config")}};
  LanguageTable texts_{store_};
  RecordingPrompts prompts_;
  platform::SimulatedClock clock_;
  // Must stay declared after clock_: members are built in declaration order, and this reads the
  // clock.
  platform::MonoTime start_ = clock_.Mono();
  std::unique_ptr<platform::EventLoop> loop_;
  std::shared_ptr<sim::SimulatedHardware> hardware_;
  bool deviceConnected_ = true;
  std::string keyFile_ = dir_.File("db/User Box.txt");
  WizardSheetData sheet_;
  // Declared last, so it is also destroyed first, before everything it refers to.
  std::unique_ptr<IrSignalSpeed> page_;
};

// The default choice is index 0 at 500 ms. Next writes that value into the sheet without a jump,
// and the texts come from a language table whose store holds nothing.
TEST_F(IrSignalSpeedTest, AFreshPageSuggestsTheShortIntervalAndStoresIt) {
  EXPECT_EQ(page_->choiceTexts(), (std::array<std::string, 4>{"Short(Suggested)", "Normal", "Long", "Custom"}));
  EXPECT_EQ(page_->selectedIndex(), 0);
  EXPECT_FALSE(page_->customVisible());
  EXPECT_EQ(page_->interval(), 500);
  EXPECT_EQ(page_->editText(), "500");
  EXPECT_EQ(page_->OnSetActive(sheet_), kButtonBack | kButtonNext);
  const PageMove next = page_->OnWizardNext(sheet_);
  EXPECT_EQ(next.step, StepDirection::kNext);
  EXPECT_FALSE(next.jumpFrom);
  EXPECT_EQ(sheet_.intervalSpeed, 500);
  EXPECT_EQ(page_->OnWizardBack(sheet_).step, StepDirection::kBack);

  const auto loaded = IrSignalSpeed::LoadTexts(texts_);
  EXPECT_EQ(loaded.currentInterval, "Current Interval");
  EXPECT_EQ(loaded.ms, "ms");
}

// One user action on the interval controls.
struct Action {
  // `value` is the list index for kSelect and the step for kArrow; `text` is used only by kCommit.
  enum Kind { kSelect, kArrow, kCommit } kind;
  int value = 0;
  std::string text;
};
Action Select(int index) { return {Action::kSelect, index, {}}; }
Action Arrow(int step) { return {Action::kArrow, step, {}}; }
Action Commit(std::string text) { return {Action::kCommit, 0, std::move(text)}; }

// `interval` is what the page would send, `custom` the stored custom value and `edit` the edit box
// text. A nonzero `messages` also means the commit is expected to return false.
struct IntervalCase {
  std::string name;
  std::vector<Action> actions;
  std::int32_t interval;
  std::int32_t custom;
  std::string edit;
  bool customVisible;
  int messages;  // range messages shown
};

TEST_F(IrSignalSpeedTest, ChoicesArrowsAndTheCustomValue) {
  // Read together, the cases show these rules. Each arrow call moves the interval 50 ms, a zero
  // step counting as up, and stops at 100 and 2000. Arrows change only the interval and the edit
  // text, and reselecting Custom shows the stored custom value again. A valid commit stores the
  // value as custom. An invalid one leaves the interval, keeps the typed text, stores the interval
  // as custom (550 after one arrow) and shows one message.
  const std::vector<IntervalCase> cases = {
      {"custom, up three times", {Select(3), Arrow(1), Arrow(1), Arrow(1)}, 650, 500, "650", true, 0},
      {"the arrows leave the custom value alone",
       {Select(3), Arrow(1), Arrow(1), Arrow(1), Select(1), Select(3)},
       500, 500, "500", true, 0},
      {"leaving the edit box keeps the arrows' value",
       {Select(3), Arrow(1), Arrow(1), Arrow(1), Commit("650"), Select(1), Select(3)},
       650, 650, "650", true, 0},
      {"fixed choices", {Select(2)}, 1500, 500, "1500", false, 0},
      {"normal", {Select(3), Select(1)}, 1000, 500, "1000", false, 0},
      {"down at the bottom", {Select(3), Commit("100"), Arrow(-1), Arrow(-3)}, 100, 100, "100", true, 0},
      {"up at the top", {Select(3), Commit("2000"), Arrow(1), Arrow(5)}, 2000, 2000, "2000", true, 0},
      {"down from the top", {Select(3), Commit("2000"), Arrow(-1)}, 1950, 2000, "1950", true, 0},
      {"a zero step counts as up", {Select(3), Arrow(0)}, 550, 500, "550", true, 0},
      {"a typed value", {Select(3), Commit("730")}, 730, 730, "730", true, 0},
      {"blanks and a sign", {Select(3), Commit("  +1250 ")}, 1250, 1250, "1250", true, 0},
      {"arrows then an invalid value",
       {Select(3), Arrow(1), Commit("abc")},
       550, 550, "abc", true, 1},
      {"below the range", {Select(3), Commit("99")}, 500, 500, "99", true, 1},
      {"above the range", {Select(3), Commit("2001")}, 500, 500, "2001", true, 1},
      {"negative", {Select(3), Commit("-500")}, 500, 500, "-500", true, 1},
      {"empty", {Select(3), Commit("")}, 500, 500, "", true, 1},
      {"two numbers", {Select(3), Commit("5 00")}, 500, 500, "5 00", true, 1},
      {"exponent", {Select(3), Commit("1e3")}, 500, 500, "1e3", true, 1},
      {"huge", {Select(3), Commit("99999999999999999999999")}, 500, 500, "99999999999999999999999", true, 1},
      {"list items that do not exist", {Select(2), Select(4), Select(-1)}, 1500, 500, "1500", false, 0},
  };
  // A new page and new prompts for each case keep one case's messages and state from reaching the
  // next.
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrompts prompts;
    IrSignalSpeed page(texts_, prompts, *loop_, [this] { return MakeFinder(); });
    for (const Action& a : c.actions) {
      switch (a.kind) {
        case Action::kSelect: {
          const bool repaint = page.SelectChoice(a.value);
          // Only the three fixed choices, 0..2, report a repaint. Custom (3) and indices outside
          // the list return false, and those outside the list change nothing.
          EXPECT_EQ(repaint, a.value >= 0 && a.value < 3);
          break;
        }
        case Action::kArrow:
          page.StepArrows(a.value);
          break;
        case Action::kCommit:
          // Each case has at most one commit, so "no messages" is the same as "the commit was
          // accepted".
          EXPECT_EQ(page.CommitEdit(a.text), c.messages == 0);
          break;
      }
    }
    EXPECT_EQ(page.interval(), c.interval);
    EXPECT_EQ(page.customInterval(), c.custom);
    EXPECT_EQ(page.editText(), c.edit);
    EXPECT_EQ(page.customVisible(), c.customVisible);
    // Besides the count, this proves the only box shown was the range message.
    EXPECT_EQ(prompts.shown, std::vector<std::string>(static_cast<std::size_t>(c.messages), kRangeMessage));
    WizardSheetData sheet;
    (void)page.OnWizardNext(sheet);
    // Next stores whatever interval() holds, including a custom or arrow-stepped value.
    EXPECT_EQ(sheet.intervalSpeed, c.interval);
  }
}

// Leaving the page does not commit the arrows' 550 into the custom value: after coming back the
// interval is 550 and the custom value is still 500.
TEST_F(IrSignalSpeedTest, TheChoiceSurvivesLeavingAndComingBack) {
  (void)page_->OnSetActive(sheet_);
  page_->SelectChoice(3);
  page_->StepArrows(1);
  page_->OnKillActive(sheet_);
  EXPECT_EQ(page_->OnSetActive(sheet_), kButtonBack | kButtonNext);
  EXPECT_EQ(page_->selectedIndex(), 3);
  EXPECT_TRUE(page_->customVisible());
  EXPECT_EQ(page_->interval(), 550);
  EXPECT_EQ(page_->customInterval(), 500);
}

// Dot follows displayMode == 1, +100 follows hundredKey == 1 whatever `digital` says, and OK
// follows inputType == 1, with 2 counting as no. Digits and power are always enabled; 14 and -1
// never are.
TEST_F(IrSignalSpeedTest, SpecialKeysFollowTheBoxAnswers) {
  struct Case {
    std::int32_t displayMode, digital, hundredKey, inputType;
    bool dot, hundred, ok;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, false, false, false},
      {1, 0, 0, 0, true, false, false},
      {0, 1, 1, 0, false, true, false},
      // Kept from an earlier three-digit answer: +100 stays enabled.
      {0, 2, 1, 0, false, true, false},
      {0, 0, 0, 1, false, false, true},
      {1, 1, 1, 1, true, true, true},
      {2, 0, 0, 2, false, false, false},  // only 1 means yes
  };
  for (const Case& c : cases) {
    // The four values are streamed without separators, so the trace reads like "0110".
    SCOPED_TRACE(::testing::Message() << c.displayMode << c.digital << c.hundredKey << c.inputType);
    sheet_.displayMode = c.displayMode;
    sheet_.digital = c.digital;
    sheet_.hundredKey = c.hundredKey;
    sheet_.inputType = c.inputType;
    (void)page_->OnSetActive(sheet_);
    EXPECT_EQ(page_->KeyEnabled(keydb::kKeyDot), c.dot);
    EXPECT_EQ(page_->KeyEnabled(keydb::kKeyHundred), c.hundred);
    EXPECT_EQ(page_->KeyEnabled(keydb::kKeyOk), c.ok);
    for (int position : {0, 1, 5, 9, keydb::kKeyPower}) EXPECT_TRUE(page_->KeyEnabled(position));
    EXPECT_FALSE(page_->KeyEnabled(14));
    EXPECT_FALSE(page_->KeyEnabled(-1));
    // Leaving after each case lets the next OnSetActive read the changed sheet again.
    page_->OnKillActive(sheet_);
  }
}

TEST_F(IrSignalSpeedTest, CodesComeFromTheKeyFileOnEveryEntry) {
  using sim::RemoteKey;
  WriteLearnedKeyFile({RemoteKey::k0, RemoteKey::k1, RemoteKey::k2, RemoteKey::k3});
  const auto file = keydb::ReadKeyFile(keyFile_);
  ASSERT_TRUE(file.ok());
  (void)page_->OnSetActive(sheet_);
  EXPECT_EQ(page_->keyFile(), keyFile_);
  // Slots 0..3 must equal the file's codes byte for byte, and slot 4, past the learned keys, stays
  // all zero.
  for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_EQ(page_->codes()[slot], file->keys[slot].code);
  EXPECT_EQ(page_->codes()[4], keydb::KeyCode{});
  page_->OnKillActive(sheet_);

  // The file is gone: the codes read before stay, their first four bytes cleared.
  std::filesystem::remove(keyFile_);
  (void)page_->OnSetActive(sheet_);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    keydb::KeyCode expected = file->keys[slot].code;
    // The expected code is the previously read one with only bytes 0..3 set to zero.
    std::fill_n(expected.begin(), 4, 0);
    EXPECT_EQ(page_->codes()[slot], expected);
  }
  page_->OnKillActive(sheet_);

  // Not a regular file, or damaged: read as far as it goes, nothing more.
  std::filesystem::create_directories(keyFile_);
  (void)page_->OnSetActive(sheet_);
  EXPECT_EQ(page_->codes()[0][0], 0);
  page_->OnKillActive(sheet_);
  std::filesystem::remove(keyFile_);
  // Ten bytes stand for the damaged file. The checks below need only that byte 0 of slot 0 ends up
  // zero and byte 4 keeps the value read earlier.
  std::ofstream(keyFile_, std::ios::binary) << std::string("\x03\0\0\0\0\0\0\0\xff\xff", 10);
  (void)page_->OnSetActive(sheet_);
  EXPECT_EQ(page_->codes()[0][0], 0);
  EXPECT_EQ(page_->codes()[0][4], file->keys[0].code[4]);
}

TEST_F(IrSignalSpeedTest, KeypadPressesGoOutOneIntervalAfterEachOther) {
  using sim::RemoteKey;
  ASSERT_TRUE(hardware_->Configure({{"power", "on"}, {"digits", "3"}, {"min-gap-ms", "200"}}).ok());
  // Twelve keys fill positions 0..11, so keypad position n (0..9) holds the learned code of digit
  // n.
  WriteLearnedKeyFile({RemoteKey::k0, RemoteKey::k1, RemoteKey::k2, RemoteKey::k3, RemoteKey::k4, RemoteKey::k5,
                       RemoteKey::k6, RemoteKey::k7, RemoteKey::k8, RemoteKey::k9, RemoteKey::kOk,
                       RemoteKey::kPower});
  (void)page_->OnSetActive(sheet_);
  // The device opened, and no init-failed question was asked.
  ASSERT_TRUE(page_->deviceOpen());
  EXPECT_TRUE(prompts_.asked.empty());

  page_->SelectChoice(1);  // 1000 ms
  const platform::MonoTime pressed = clock_.Mono();
  // Lines the box received earlier are counted, so only the page's own sends are compared below.
  const auto before = hardware_->Status().received.size();
  page_->PressKey(1);
  clock_.Advance(300ms);
  // Key 1 goes out at +1000 and key 2 one interval after that, at +2000, not at 300 + 1000.
  page_->PressKey(2);  // waits for key 1, then a whole interval
  page_->PressKey(3);
  EXPECT_EQ(page_->pendingKeys(), 3u);
  // The clock is now at +999, one millisecond before key 1 is due.
  clock_.Advance(699ms);
  EXPECT_EQ(hardware_->Status().received.size(), before);  // nothing yet: the interval is not over
  clock_.Advance(1ms);
  // The clock moves to +1000, where key 1 goes out, then to +3000, by which time keys 2 and 3 have
  // followed.
  clock_.Advance(2000ms);
  EXPECT_EQ(page_->pendingKeys(), 0u);
  auto received = Received(pressed);
  // Drops the lines that were there before the presses, leaving only this test's three.
  received.erase(received.begin(), received.begin() + static_cast<long>(before));
  EXPECT_EQ(received, (std::vector<std::string>{"1@1000", "2@2000", "3@3000"}));
  EXPECT_EQ(hardware_->Status().channel, "123");
}

// Leaving the page closes the device and discards the queued press. A press made afterwards is not
// queued at all.
TEST_F(IrSignalSpeedTest, LeavingThePageDropsPressesNotYetSent) {
  WriteLearnedKeyFile({sim::RemoteKey::k0, sim::RemoteKey::k1});
  (void)page_->OnSetActive(sheet_);
  const auto before = hardware_->Status().received.size();
  page_->PressKey(1);
  page_->OnKillActive(sheet_);
  EXPECT_FALSE(page_->deviceOpen());
  clock_.Advance(5s);
  EXPECT_EQ(hardware_->Status().received.size(), before);
  page_->PressKey(1);  // no device any more
  EXPECT_EQ(page_->pendingKeys(), 0u);
}

TEST_F(IrSignalSpeedTest, WithoutACaptureDeviceTheUserIsToldAndTheKeypadIsSilent) {
  deviceConnected_ = false;
  WriteLearnedKeyFile({sim::RemoteKey::k0, sim::RemoteKey::k1});
  const auto before = hardware_->Status().received.size();
  // Even without a device the page lets the user go Back or Next. The failure is told once,
  // through AskYesNo.
  EXPECT_EQ(page_->OnSetActive(sheet_), kButtonBack | kButtonNext);
  EXPECT_EQ(prompts_.asked,
            std::vector<std::string>{"Initialize device failed. Please check your device in advance."});
  EXPECT_FALSE(page_->deviceOpen());
  page_->PressKey(1);
  clock_.Advance(5s);
  EXPECT_EQ(hardware_->Status().received.size(), before);

  // Connected by the next visit: no message, the keypad sends.
  page_->OnKillActive(sheet_);
  deviceConnected_ = true;
  (void)page_->OnSetActive(sheet_);
  // Still one question: the second visit, with a device, asks nothing new.
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(page_->deviceOpen());
  page_->PressKey(1);
  // 500 ms is the default Short interval, so exactly one key has gone out by then.
  clock_.Advance(500ms);
  EXPECT_EQ(hardware_->Status().received.size(), before + 1);
}

}  // namespace
}  // namespace quorvane::wizard
