// The power and channel test pages: the keypad sends the learned codes
// through the simulated capture device to the simulated box, and the
// answers decide where the wizard goes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/keydb/KeyFile.h"
#include "common/keydb/LearnedKeys.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/tests-pages/KeyTestPage.h"

namespace quorvane::wizard {
namespace {

using namespace std::chrono_literals;
using sim::RemoteKey;
using testing::LearningWorld;

// If encoding fails, the test is marked failed and an empty code is returned so setup can go on.
keydb::KeyCode CodeOf(RemoteKey key) {
  auto encoded = platform::EncodeIrCode(sim::RemoteControl::BasePattern(key));
  EXPECT_TRUE(encoded.ok());
  return encoded.ok() ? *encoded : keydb::KeyCode{};
}

class KeyTestPageTest : public ::testing::Test {
 protected:
  // Position p (0 to 9) gets the key whose `RemoteKey` value is p. Positions 10 to 13 get OK,
  // Power, +100 and Dot, matching the positions the keypad cases enable.
  void SetUp() override {
    // A full box: every key learned, each on its position.
    keydb::LearnedCodes codes;
    const RemoteKey extraKeys[] = {RemoteKey::kOk, RemoteKey::kPower, RemoteKey::kPlus100, RemoteKey::kDot};
    for (int p = 0; p < 10; ++p) codes[static_cast<std::size_t>(p)] = CodeOf(static_cast<RemoteKey>(p));
    for (int p = 10; p < 14; ++p) codes[static_cast<std::size_t>(p)] = CodeOf(extraKeys[p - 10]);
    const keydb::DeviceKeySettings full{1, 1, 1, 1};
    auto list = keydb::BuildLearnedKeyList(full, codes);
    ASSERT_TRUE(list.ok());
    keyFile = world.dbFolder + "/50001.txt";
    // The key file must be freshly written, since `sheet.modelFile` points at it.
    ASSERT_EQ(keydb::WriteKeyFile(keyFile, *list).outcome, keydb::KeyFileWriteOutcome::Written);
    sheet.modelFile = keyFile;
  }

  // Lets a test swap in its own capture factories; the overload below uses the world's.
  template <class Page>
  std::unique_ptr<Page> Make(CaptureFactories capture) {
    return std::make_unique<Page>(KeyTestPage::Services{world.texts, world.prompts, std::move(capture)});
  }
  template <class Page>
  std::unique_ptr<Page> Make() {
    return Make<Page>(world.Capture());
  }

  LearningWorld world;
  WizardSheetData sheet;
  std::string keyFile;
};

struct KeypadCase {
  const char* name;
  KeyTestPage::Kind kind;
  int displayMode, hundredKey, inputType;
  std::set<int> enabled;
};

// The power page enables only Power (11). The channel page always enables the digits and never
// Power. A decimal box adds Dot (13), +100 adds 12 and input type adds OK (10).
TEST_F(KeyTestPageTest, KeypadButtonsByPageAndBox) {
  const std::set<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto plus = [&](std::set<int> more) {
    more.insert(digits.begin(), digits.end());
    return more;
  };
  const std::vector<KeypadCase> cases = {
      {"power test: Power only", KeyTestPage::Kind::kPower, 1, 1, 1, {11}},
      {"channel test, plain box", KeyTestPage::Kind::kChannel, 0, 0, 0, digits},
      {"channel test, decimal box", KeyTestPage::Kind::kChannel, 1, 0, 0, plus({13})},
      {"channel test, +100 (whatever the digits)", KeyTestPage::Kind::kChannel, 0, 1, 0, plus({12})},
      {"channel test, OK", KeyTestPage::Kind::kChannel, 0, 0, 1, plus({10})},
      {"channel test, full box: never Power", KeyTestPage::Kind::kChannel, 1, 1, 1, plus({10, 12, 13})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyTestPage page(c.kind, {world.texts, world.prompts, world.Capture()});
    sheet.displayMode = c.displayMode;
    sheet.hundredKey = c.hundredKey;
    sheet.inputType = c.inputType;
    (void)page.OnSetActive(sheet);
    std::set<int> enabled;
    for (int p = 0; p < keydb::kKeyPositionCount; ++p) {
      if (page.KeyEnabled(p)) enabled.insert(p);
    }
    EXPECT_EQ(enabled, c.enabled);
    // A disabled button sends nothing.
    const int before = world.port->sends;
    for (int p = 0; p < keydb::kKeyPositionCount; ++p) {
      if (!c.enabled.count(p)) {
        EXPECT_FALSE(page.Press(p)) << p;
      }
    }
    EXPECT_EQ(world.port->sends, before);
  }
}

TEST_F(KeyTestPageTest, PowerTestSwitchesTheBoxAndChannelTestTunesIt) {
  auto power = Make<CTestPowerKey>();
  EXPECT_EQ(power->OnSetActive(sheet), kButtonBack);
  ASSERT_TRUE(power->deviceOpen());
  EXPECT_FALSE(world.hardware->Status().power);
  EXPECT_TRUE(power->Press(keydb::kKeyPower));
  EXPECT_TRUE(world.hardware->Status().power);
  // Once an answer is chosen, Next becomes available next to Back.
  EXPECT_EQ(power->Choose(KeyTestPage::Answer::kCorrect), kButtonBack | kButtonNext);
  const PageMove move = power->OnWizardNext(sheet);
  EXPECT_TRUE(move.allowed);
  EXPECT_FALSE(move.jumpFrom.has_value());
  EXPECT_EQ(move.step, StepDirection::kNext);
  EXPECT_EQ(sheet.testResult, 1);
  // Leaving through Next closes the capture device.
  EXPECT_FALSE(power->deviceOpen());

  sheet.displayMode = 1;
  // Keys 1, Dot, 2 sent 400 ms apart must leave the box on channel "1.2".
  ASSERT_TRUE(world.hardware->Configure({{"decimal", "1"}, {"digits", "2"}}).ok());
  auto channel = Make<CTestConductionPage>();
  EXPECT_EQ(channel->OnSetActive(sheet), kButtonBack);
  world.Wait(1s);  // the box misses keys that follow the previous one too closely
  for (int key : {1, keydb::kKeyDot, 2}) {
    EXPECT_TRUE(channel->Press(key));
    world.Wait(400ms);
  }
  world.Wait(3s);
  EXPECT_EQ(world.hardware->Status().channel, "1.2");
  // Power stays disabled on the channel page.
  EXPECT_FALSE(channel->Press(keydb::kKeyPower));
  EXPECT_TRUE(world.prompts.shown.empty());
}

TEST_F(KeyTestPageTest, MissingKeysGoBackToThePreparationPageAndAnswersAreAskedAgain) {
  for (auto kind : {KeyTestPage::Kind::kPower, KeyTestPage::Kind::kChannel}) {
    SCOPED_TRACE(kind == KeyTestPage::Kind::kPower ? "power test" : "channel test");
    KeyTestPage page(kind, {world.texts, world.prompts, world.Capture()});
    EXPECT_EQ(page.OnSetActive(sheet), kButtonBack);
    EXPECT_FALSE(page.OnWizardNext(sheet).allowed);  // no answer yet

    EXPECT_EQ(page.Choose(KeyTestPage::Answer::kMissing), kButtonBack | kButtonNext);
    EXPECT_EQ(page.checked(), KeyTestPage::Answer::kMissing);
    PageMove move = page.OnWizardNext(sheet);
    EXPECT_TRUE(move.allowed);
    // The sheet goes one page further than this one: the preparation page.
    EXPECT_EQ(move.jumpFrom, PageIndex::kConfirmInput);
    EXPECT_EQ(move.step, StepDirection::kNext);
    // A missing answer stores 0 in `testResult`; a correct one stores 1.
    EXPECT_EQ(sheet.testResult, 0);

    // Coming round again: the missing answer is gone, Next waits for one.
    EXPECT_EQ(page.OnSetActive(sheet), kButtonBack);
    // Activation drops a missing answer but keeps a correct one.
    EXPECT_EQ(page.checked(), KeyTestPage::Answer::kNone);
    EXPECT_FALSE(page.OnWizardNext(sheet).allowed);

    page.Choose(KeyTestPage::Answer::kCorrect);
    move = page.OnWizardNext(sheet);
    EXPECT_TRUE(move.allowed);
    EXPECT_FALSE(move.jumpFrom.has_value());
    EXPECT_EQ(sheet.testResult, 1);

    // Back from the next page: a correct answer lets the user go on at once.
    EXPECT_EQ(page.OnSetActive(sheet), kButtonBack | kButtonNext);
    EXPECT_EQ(page.checked(), KeyTestPage::Answer::kCorrect);
    move = page.OnWizardBack(sheet);
    EXPECT_TRUE(move.allowed);
    EXPECT_FALSE(move.jumpFrom.has_value());
    EXPECT_EQ(move.step, StepDirection::kBack);
    EXPECT_FALSE(page.deviceOpen());
  }
}

TEST_F(KeyTestPageTest, AnUnreadableKeyFileLeavesNoCodeToSend) {
  auto page = Make<CTestConductionPage>();
  (void)page->OnSetActive(sheet);
  // Codes from the good key file, kept to compare against after each bad file.
  const keydb::KeyTable loaded = page->codes();
  // The page is deactivated before each new activation.
  page->OnKillActive(sheet);

  struct FileCase {
    const char* name;
    std::string path;
  };
  // A two-character file, a folder with a .txt name, a missing path and an empty path.
  std::ofstream(world.dbFolder + "/short.txt") << "12";
  std::filesystem::create_directories(world.dbFolder + "/folder.txt");
  for (const FileCase& c : std::vector<FileCase>{{"missing", world.dbFolder + "/none.txt"},
                                                 {"short", world.dbFolder + "/short.txt"},
                                                 {"a folder", world.dbFolder + "/folder.txt"},
                                                 {"no key file", ""}}) {
    SCOPED_TRACE(c.name);
    sheet.modelFile = c.path;
    (void)page->OnSetActive(sheet);
    for (std::size_t slot = 0; slot < loaded.size(); ++slot) {
      keydb::KeyCode expected = loaded[slot];
      // Each slot must equal the good code with its first four bytes zeroed, and the key must not
      // send.
      std::fill(expected.begin(), expected.begin() + 4, std::uint8_t{0});
      EXPECT_EQ(page->codes()[slot], expected) << slot;
    }
    const int before = world.port->sends;
    EXPECT_FALSE(page->Press(5));
    EXPECT_EQ(world.port->sends, before);
    page->OnKillActive(sheet);
  }
}

TEST_F(KeyTestPageTest, WithoutADeviceTheKeypadDoesNothing) {
  struct DeviceCase {
    const char* name;
    bool finder;
    bool unplugged;
    std::vector<std::string> boxes;
  };
  const std::vector<DeviceCase> cases = {
      {"no finder: the check box", false, false, {"Initialize device failed. Please check your device in advance."}},
      {"no capture device: silent", true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.prompts.shown.clear();
    world.port->unplugged = c.unplugged;
    CaptureFactories capture = world.Capture();
    // A finder factory that returns null: the page shows the initialize message. An unplugged port
    // shows nothing. Either way the device stays closed, but answering and Next still work.
    if (!c.finder) capture.finder = [] { return std::unique_ptr<platform::CaptureDeviceFinder>(); };
    auto page = Make<CTestPowerKey>(capture);
    (void)page->OnSetActive(sheet);
    EXPECT_EQ(world.prompts.Texts(), c.boxes);
    EXPECT_FALSE(page->deviceOpen());
    EXPECT_FALSE(page->Press(keydb::kKeyPower));
    // The user can still answer and go on.
    page->Choose(KeyTestPage::Answer::kCorrect);
    EXPECT_TRUE(page->OnWizardNext(sheet).allowed);
  }
}

// The pages' texts, page indexes and dialog and radio ids.
TEST_F(KeyTestPageTest, Texts) {
  auto power = Make<CTestPowerKey>();
  auto channel = Make<CTestConductionPage>();
  EXPECT_EQ(power->taskText(), "Turn off your TV set top box, and reboot it.");
  EXPECT_EQ(channel->taskText(), "Change Channel");
  EXPECT_EQ(power->correctText(), "All keys are correct.");
  EXPECT_EQ(channel->missingText(), "Some keys are missing.");
  EXPECT_EQ(
      power->introText(),
      "Please use the on-screen keypad to test the assigned task and see if all commands are responded correctly.");
  EXPECT_EQ(power->index(), PageIndex::kTestPowerKey);
  EXPECT_EQ(channel->index(), PageIndex::kTestConduction);
  EXPECT_EQ(power->dialogId(), 189);
  EXPECT_EQ(channel->dialogId(), 137);
  EXPECT_EQ(power->correctRadioId(), 1110);
  EXPECT_EQ(channel->missingRadioId(), 1026);
}

}  // namespace
}  // namespace quorvane::wizard
