// Box control end to end: the console user's device entry and key file in
// temporary hives, the in-process simulated Q311 and set-top box, and all
// waits on a simulated clock.

#include "service/box/BoxControl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common/keydb/KeyFile.h"
#include "common/settings/DeviceRegistry.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/registry/HiveNames.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "sim/InProcessDevice.h"
#include "sim/RemoteControl.h"
#include "sim/SimulatedHardware.h"
#include "tests/platform/registry/RegistryTestSupport.h"
#include "tests/service/box/LogFile.h"

namespace TESKTV::SERVICE {
namespace {

namespace fs = std::filesystem;
namespace platform = quorvane::platform;
namespace keydb = quorvane::keydb;
namespace sim = quorvane::sim;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Registered as the model name and used as the last part of modelKey(), so the logged model path
// ends in this name.
constexpr const char* kDeviceName = "Living Room";
// Stored as the entry's IntervalSpeed and read back as the pause between keys. Each key after the
// power key adds one interval to the expected timings, so two keys add 800 ms.
constexpr std::uint32_t kInterval = 400;

// The code the simulated remote sends for the key learned at slot k.
keydb::KeyCode CodeOf(sim::RemoteKey key) { return *platform::EncodeIrCode(sim::RemoteControl::BasePattern(key)); }

// Register copies these fields onto the device entry. The tests set only the fields they care
// about with designated initializers, so the rest keep these defaults, and Register({}) registers
// exactly these values.
struct EntryStyle {
  std::uint32_t displayMode = 0;
  std::uint32_t digital = 1;
  std::uint32_t inputType = 1;
  std::uint32_t hundredKey = 0;
};

// Members are built in declaration order. store_ needs hives_.locations, and box_ takes clock_,
// log_, users_, messenger_ and store_, so box_ must stay declared after all of them.
class BoxControlTest : public ::testing::Test {
 protected:
  // Gives the log, the simulated hardware and the box one shared simulated clock. Everything they
  // wait on then moves only when a test advances clock_.
  void SetUp() override {
    testing::OpenTestLog(log_, logDir(), clock_);
    hardware_ = std::make_shared<sim::SimulatedHardware>(clock_, 11);
    // A single in-process source makes capture device 1 the simulated hardware, as the log in the
    // first test expects. Asking for a second device finds nothing, as
    // MissingCaptureDeviceEndsBoxControl relies on.
    sources_ = std::make_unique<platform::OverrideCaptureDeviceSources>(
        std::vector<std::shared_ptr<platform::CaptureDeviceSource>>{sim::MakeInProcessDeviceSource(hardware_)});
  }

  fs::path logDir() const { return hives_.folder.path() + "/log"; }
  std::string keyFile() const { return hives_.folder.path() + "/10001.txt"; }
  // The effective user's SID. It starts the expected registry device path and must appear in the
  // debug output.
  std::string sid() const { return platform::UserSid(geteuid()); }
  // The registry key of the registered entry. Tests delete single values under it in the
  // CurrentUser hive to get an entry with one value missing.
  std::string modelKey() const { return std::string(quorvane::kDeviceKeyPath) + "\\" + kDeviceName; }

  // A key file as the wizard writes it: slot k holds the remote's key k
  // (digits, OK, Power, +100, dot); more records use the remote's other keys.
  void WriteKeys(std::size_t records = keydb::kKeyPositionCount) {
    const auto keys = sim::AllRemoteKeys();
    keydb::CRemoteKeyList list;
    for (std::size_t k = 0; k < records; ++k) {
      // Record k holds the code of keys[k % keys.size()], so record counts beyond the remote's key
      // list wrap around. WriteKeys(40) relies on this to write an overlong file.
      list.Append(keydb::CKeyList{static_cast<std::int32_t>(k), CodeOf(keys[k % keys.size()])});
    }
    ASSERT_EQ(keydb::WriteKeyFile(keyFile(), list).outcome, keydb::KeyFileWriteOutcome::Written);
  }

  void Register(const EntryStyle& style, std::string modelFile = {}) {
    quorvane::DeviceEntry entry;
    entry.brandName = "User Defined";
    entry.modelName = kDeviceName;
    // An empty modelFile means the key file WriteKeys writes. A different path lets a test point
    // the entry at a file that does not exist.
    entry.modelFile = modelFile.empty() ? keyFile() : modelFile;
    entry.displayMode = style.displayMode;
    entry.digital = style.digital;
    entry.inputType = style.inputType;
    entry.hundredKey = style.hundredKey;
    entry.intervalSpeed = kInterval;
    // Entries are stored through store_, the same hives the box reads. Registering here is what
    // RetrieveDatabase later finds.
    const quorvane::DeviceRegistry devices(store_, hives_.folder.path() + "/data");
    ASSERT_TRUE(devices.RegisterDevice(entry, false));
  }

  void Configure(const std::vector<std::pair<std::string, std::string>>& settings) {
    ASSERT_TRUE(hardware_->Configure(settings).ok());
  }

  // Runs InitializeBox on its own thread while the clock moves on by far
  // more than it can take; returns the simulated time it took.
  std::chrono::milliseconds Initialize(const std::string& major, const std::string& minor = "", int insource = 1,
                                       int devicenum = 0) {
    // The duration is measured from here to the moment InitializeBox returns inside the thread. It
    // therefore does not include the rest of the ten-minute advance.
    const platform::MonoTime start = clock_.Mono();
    platform::MonoTime end{};
    // Stays -1 if the thread never reaches the assignment, so the EXPECT_EQ below fails instead of
    // passing on a stale 0.
    int result = -1;
    {
      // InitializeBox blocks on the simulated clock. It runs on this thread while the test thread
      // advances the clock, and result and end are read only after this scope closes.
      platform::ClockThread thread(clock_, [&] {
        result = box_.InitializeBox(window_, insource, major, minor, devicenum);
        end = clock_.Mono();
      });
      // Far longer than any run in these tests; the longest expected run, 18.4 s, is in the
      // three-attempt test.
      clock_.Advance(10min);
    }
    EXPECT_EQ(result, 0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - start);
  }

  // The keys that reached the box's receiver.
  Lines Received() {
    Lines keys;
    for (const auto& line : hardware_->Status().received) {
      // The hardware records pauses as lines of their own, and these are dropped so the expected
      // lists name only keys.
      if (line.key != "(pause)") keys.push_back(line.key);
    }
    return keys;
  }

  Lines Log() const { return testing::LogTexts(logDir()); }
  // Matches whole log lines exactly, so a text that is only part of a line does not count.
  bool Logged(const std::string& text) const {
    const Lines lines = Log();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  quorvane::testing::TempHives hives_{quorvane::testing::TempFolder::MemoryBase()};
  platform::SimulatedClock clock_;
  platform::DebugCapture debug_;
  ServiceLog log_;
  std::shared_ptr<sim::SimulatedHardware> hardware_;
  std::unique_ptr<platform::OverrideCaptureDeviceSources> sources_;
  platform::FakeConsoleUserProvider users_{platform::LookUpConsoleUser(geteuid())};
  platform::RecordingMessenger messenger_;
  quorvane::SettingsStore store_{hives_.locations};
  BoxControl box_{clock_, log_, users_, messenger_, store_};
  BoxWindowState window_;
};

TEST_F(BoxControlTest, BoxThatIsOffIsSwitchedOnAndTuned) {
  WriteKeys();
  // Registers a box that needs OK after a short entry and is chosen on input 1.
  Register({.digital = 1, .inputType = 1});
  // The box takes three digits and needs OK. A one-digit channel like "7" is confirmed only by the
  // OK key that follows it.
  Configure({{"digits", "3"}, {"ok", "1"}});

  // 1 s after the input switch, the power wait, then two keys.
  EXPECT_EQ(Initialize("7"), 1000ms + 10000ms + 2 * std::chrono::milliseconds(kInterval));

  const auto status = hardware_->Status();
  EXPECT_TRUE(status.power);
  EXPECT_EQ(status.channel, "7");
  EXPECT_EQ(Received(), (Lines{"POWER", "7", "OK"}));
  // The simulated device is not occupied, so the occupied flag must stay clear.
  EXPECT_FALSE(window_.deviceOccupied);
  // The console user's hive is named by their SID, so the device path is built from sid().
  const std::string devicePath = sid() + "\\SOFTWARE\\Quorvane\\Device";
  EXPECT_EQ(Log(), (Lines{
                       "[Wakeward][CScheduleWnd][InitializeBox] ",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase]",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] Get current user session info succeed",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] device path: " + devicePath,
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] model path: " + devicePath + "\\Living Room",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] Get Registry data succeed",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] database path: " + keyFile(),
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] File read succeed",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] 7:MajorLen = 1, :MinorLen=0",
                       "I=7",
                       "[Wakeward][CScheduleWnd][RetrieveDatabase] pnFireNum=2",
                       std::string("[Wakeward][CScheduleWnd][InitializeBox] capture device 1: ") +
                           sim::kSimulatedFriendlyName + " (in-process)",
                       "[Wakeward][CScheduleWnd][InitializeBox] IID_ITeskUSBHDAPI",
                       "[Wakeward][CScheduleWnd][InitializeBox] Init",
                       "[Wakeward][CScheduleWnd][InitializeBox] SetFuncMode succeede",
                       "[Wakeward][CScheduleWnd][InitializeBox] SetFuncMode & SetInputSource",
                       "[Wakeward][CScheduleWnd][InitializeBox] DetectInputVideoFmt succeed",
                       "[Wakeward][CScheduleWnd][InitializeBox] un-lock",
                       "[Wakeward][CScheduleWnd][InitializeBox] IRemoteLearning",
                       "[Wakeward][CScheduleWnd][InitializeBox] IRInit succeeded",
                       "[Wakeward][CScheduleWnd][InitializeBox] power on",
                       "[Wakeward][CScheduleWnd][InitializeBox] channel digit 0",
                       "[Wakeward][CScheduleWnd][InitializeBox] channel digit 1",
                       "[Wakeward][CScheduleWnd][InitializeBox]DeviceAPI COM value = 0",
                   }));
  // The SID also goes to the debug output, not only the log.
  EXPECT_TRUE(debug_.Contains(sid()));  // the console user's SID goes to the debug output
}

// One tuning run. box configures the simulated hardware, entry is the registered style, major and
// minor are the scheduled channel, keys are the expected received keys and channel is the box's
// channel afterwards.
struct TuningCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> box;
  EntryStyle entry;
  std::string major;
  std::string minor;
  Lines keys;
  std::string channel;
};

class BoxTuning : public BoxControlTest, public ::testing::WithParamInterface<TuningCase> {};

// Each case starts from a powered-off box, so the first received key is always POWER.
TEST_P(BoxTuning, EndsOnTheScheduledChannel) {
  const TuningCase& c = GetParam();
  WriteKeys();
  Register(c.entry);
  Configure(c.box);
  Initialize(c.major, c.minor);
  const auto status = hardware_->Status();
  EXPECT_TRUE(status.power);
  EXPECT_EQ(Received(), c.keys);
  EXPECT_EQ(status.channel, c.channel);
}

// HundredKey sends PLUS100 in place of the leading 1, while 223 sends its digits plainly.
// DecimalChannel sends DOT between "13" and "2" and no OK. FullWidth fills all four digits and
// sends no OK although the box is configured for OK. Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Channels, BoxTuning,
    ::testing::Values(
        TuningCase{"HundredKey",
                   {{"digits", "3"}, {"hundred", "1"}},
                   {.digital = 1, .inputType = 0, .hundredKey = 1},
                   "123", "", {"POWER", "PLUS100", "2", "3"}, "123"},
        TuningCase{"HundredRuleOtherFirstDigit",
                   {{"digits", "3"}, {"hundred", "1"}},
                   {.digital = 1, .inputType = 0, .hundredKey = 1},
                   "223", "", {"POWER", "2", "2", "3"}, "223"},
        // A box that needs OK would drop "13.2" without it.
        TuningCase{"DecimalChannel",
                   {{"digits", "2"}, {"decimal", "1"}, {"ok", "0"}},
                   {.displayMode = 1, .digital = 0, .inputType = 0},
                   "13", "2", {"POWER", "1", "3", "DOT", "2"}, "13.2"},
        TuningCase{"FullWidthNeedsNoOk",
                   {{"digits", "4"}, {"ok", "1"}},
                   {.digital = 2, .inputType = 1},
                   "1234", "", {"POWER", "1", "2", "3", "4"}, "1234"}),
    [](const ::testing::TestParamInfo<TuningCase>& tuning) { return std::string(tuning.param.name); });

// A box that takes an unchanged toggle bit as a held key: the second 1 of
// "11" (and the zeros of "100") only count when their toggle is flipped.
TEST_F(BoxControlTest, RepeatedKeysGoOutWithTheToggleFlipped) {
  // One run. flip sets whether the box control flips the toggle bit between keys, keys are the
  // expected received keys and tuned is the channel the box ends on.
  struct Case {
    const char* channel;
    bool flip;
    Lines keys;
    std::string tuned;
  } cases[] = {
      {"11", true, {"1", "1"}, "11"},
      {"100", true, {"1", "0", "0"}, "100"},
      {"11", false, {"1", "1"}, "1"},
      {"100", false, {"1", "0", "0"}, "10"},
  };
  // The entry is registered once; each case only resets and reconfigures the hardware and reruns
  // InitializeBox.
  WriteKeys();
  Register({.digital = 1, .inputType = 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + (c.flip ? " flipped" : " unflipped"));
    // Clears the previous case's received keys and channel.
    hardware_->Reset();
    // toggle=1 makes the box treat an unchanged toggle bit as a held key. Starting powered on at
    // 44 means no POWER key is sent, so the keys are only the channel digits.
    Configure({{"digits", "3"}, {"ok", "0"}, {"toggle", "1"}, {"power", "on"}, {"channel", "44"}});
    box_.setToggleFlip(c.flip);
    Initialize(c.channel);
    // Without this wait a short entry such as "1" would not yet have become the box's channel when
    // it is checked.
    clock_.Advance(5s);  // the box settles a short entry after its pause
    EXPECT_EQ(Received(), c.keys);
    const auto status = hardware_->Status();
    EXPECT_EQ(status.channel, c.tuned);
    // Without flipping, the repeated key is dropped: "11" tunes "1" and "100" tunes "10". The box
    // marks such a key as "toggle unchanged", and this must happen exactly when flipping is off.
    const bool ignored = std::any_of(status.received.begin(), status.received.end(),
                                     [](const auto& line) { return line.effect.find("toggle unchanged") != std::string::npos; });
    EXPECT_EQ(ignored, !c.flip);
  }
}

TEST_F(BoxControlTest, BoxShowingAPictureGetsNoPowerKey) {
  WriteKeys();
  Register({.digital = 1, .inputType = 1});
  // The box is already on and showing channel 44, so the picture is detected and the power key is
  // skipped.
  Configure({{"digits", "3"}, {"ok", "1"}, {"power", "on"}, {"channel", "44"}});

  // No 10 s power wait: only the 1 s after the input switch plus two intervals, 1800 ms.
  EXPECT_EQ(Initialize("7"), 1000ms + 2 * std::chrono::milliseconds(kInterval));
  EXPECT_EQ(Received(), (Lines{"7", "OK"}));
  EXPECT_EQ(hardware_->Status().channel, "7");
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][InitializeBox] lock"));
  EXPECT_FALSE(Logged("[Wakeward][CScheduleWnd][InitializeBox] power on"));
}

TEST_F(BoxControlTest, NoDetectAttemptsSendNothing) {
  WriteKeys();
  Register({});
  // With zero detect attempts nothing is sent. Only the 1 s after the input switch passes, and the
  // power stays off.
  window_.settings.detectSignalLoop = 0;
  EXPECT_EQ(Initialize("7"), 1000ms);
  EXPECT_TRUE(Received().empty());
  EXPECT_FALSE(hardware_->Status().power);
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][InitializeBox] un-lock"));
}

TEST_F(BoxControlTest, EachAttemptWithoutPictureSendsPowerAndChannelAgain) {
  WriteKeys();
  Register({.digital = 1, .inputType = 0});
  // The box's video is wired to input 2; the schedule records input 1.
  Configure({{"input", "2"}});
  // Each of the three attempts waits 5000 ms and sends POWER and two digits. That gives 1000 + 3 ×
  // (5000 + 800) = 18400 ms, and the signal on input 1 is never found.
  window_.settings = BoxSettings{5000, 3};

  EXPECT_EQ(Initialize("42"), 1000ms + 3 * (5000ms + 2 * std::chrono::milliseconds(kInterval)));
  // Power toggles: on, off (the channel keys then meet a box that is off), on.
  EXPECT_EQ(Received(), (Lines{"POWER", "4", "2", "POWER", "4", "2", "POWER", "4", "2"}));
  EXPECT_TRUE(hardware_->Status().power);
}

TEST_F(BoxControlTest, UnfinishedLearningSendsNoKeysButSelectsTheInput) {
  WriteKeys();
  Register({});
  // Without BrandName the entry counts as unfinished learning, and the registry data is never
  // read.
  ASSERT_TRUE(store_.DeleteValue(platform::Hive::CurrentUser, modelKey(), "BrandName"));

  // Input source 3 is asked for, to show the input is still selected when no keys can be sent.
  Initialize("7", "", 3);
  // fireNum stays -1 when no key sequence was built.
  EXPECT_EQ(box_.sequence().fireNum, -1);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(hardware_->Status().selected_input, 3);
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][RetrieveDatabase] User skip learning"));
  EXPECT_FALSE(Logged("[Wakeward][CScheduleWnd][RetrieveDatabase] Get Registry data succeed"));
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][InitializeBox] No database can use to turn on box"));
}

TEST_F(BoxControlTest, NoCurrentDeviceOrNoConsoleUserIsNoDatabase) {
  // Nothing is registered here. Box control logs the failed session info and still selects input
  // 2.
  Initialize("7", "", 2);
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][RetrieveDatabase] Get current user session info fail"));
  EXPECT_EQ(hardware_->Status().selected_input, 2);

  // With no console user at all, RetrieveDatabase fails and no SID can be found.
  users_.Set(std::nullopt);
  EXPECT_FALSE(box_.RetrieveDatabase("7", ""));
  EXPECT_FALSE(box_.GetConsoleUserSid().has_value());
  EXPECT_TRUE(Received().empty());
}

TEST_F(BoxControlTest, OccupiedDeviceIsReportedToTheConsoleUser) {
  WriteKeys();
  Register({.digital = 1, .inputType = 1});
  // Marks the simulated capture device as in use by another program.
  hardware_->SetOccupied(true);

  Initialize("7");
  EXPECT_TRUE(window_.deviceOccupied);
  const auto messages = messenger_.Messages();
  // Exactly one message goes to the console user, with a 15 s timeout, and the occupied flag is
  // set on the window state.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].user.uid, geteuid());
  EXPECT_EQ(messages[0].title, "Velmora Scheduler");
  EXPECT_EQ(messages[0].text,
            "Device use conflicts!\nVelmora Scheduler scheduled recording is about to begin, but the selected "
            "device is currently occupied by other video capture application (Such as ArcSoft TotalMedia Extreme "
            "or Windows Media Center).\nTo activate scheduled recording successfully, please end the specific "
            "application occupying the device first.");
  EXPECT_EQ(messages[0].timeout, 15s);
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][StopConflictDevice] "));
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][StopConflictDevice] WTSSendMessage Succeed : 1"));
  // The recording sequence decides what to do; the box is prepared anyway.
  EXPECT_EQ(hardware_->Status().channel, "7");
}

TEST_F(BoxControlTest, MissingKeyFileSendsNothing) {
  // The entry points at a file that does not exist. The registry read succeeds, the file read
  // fails, and the input is still selected.
  Register({}, hives_.folder.path() + "/gone.txt");
  Initialize("7", "", 2);
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][RetrieveDatabase] Get Registry data succeed"));
  EXPECT_FALSE(Logged("[Wakeward][CScheduleWnd][RetrieveDatabase] File read succeed"));
  EXPECT_FALSE(Logged("[Wakeward][CScheduleWnd][InitializeBox] power on"));
  EXPECT_TRUE(Received().empty());
  EXPECT_FALSE(hardware_->Status().power);
  EXPECT_EQ(hardware_->Status().selected_input, 2);
}

TEST_F(BoxControlTest, OverlongKeyFileAndChannelTextsStayInBounds) {
  // Forty records, more than the key table holds. Only the first kKeyTableSlots records are
  // expected in the table.
  WriteKeys(40);
  Register({.displayMode = 1, .digital = 2, .inputType = 1});
  users_.Set(platform::LookUpConsoleUser(geteuid()));

  // The major text is cut to five digits, "12345", and the minor to three, "987", as the log line
  // below shows.
  ASSERT_TRUE(box_.RetrieveDatabase("1234567", "98765"));
  const auto keys = sim::AllRemoteKeys();
  for (std::size_t slot = 0; slot < keydb::kKeyTableSlots; ++slot) {
    EXPECT_EQ(box_.keyTable()[slot], CodeOf(keys[slot])) << slot;
  }
  const KeySequence& sequence = box_.sequence();
  // 5 major digits + the slot 13 separator + 3 minor digits = 9. Slot 13 takes the place DOT has
  // in the decimal case, and no OK follows the full-width entry.
  ASSERT_EQ(sequence.fireNum, 9);
  EXPECT_EQ(std::vector<int>(sequence.slots.begin(), sequence.slots.begin() + 9),
            (std::vector<int>{1, 2, 3, 4, 5, 13, 9, 8, 7}));
  EXPECT_TRUE(Logged("[Wakeward][CScheduleWnd][RetrieveDatabase] 12345:MajorLen = 5, 987:MinorLen=3"));
  EXPECT_EQ(box_.interval(), std::chrono::milliseconds(kInterval));

  // The whole run with such texts sends the nine keys after the power key.
  Initialize("1234567", "98765");
  // POWER plus the nine sequence keys.
  EXPECT_EQ(Received().size(), 10u);
}

TEST_F(BoxControlTest, MissingIntervalKeepsTheDefaultPause) {
  WriteKeys();
  Register({.digital = 1, .inputType = 1});
  // Without IntervalSpeed the interval falls back to kDefaultInterval instead of kInterval.
  ASSERT_TRUE(store_.DeleteValue(platform::Hive::CurrentUser, modelKey(), "IntervalSpeed"));
  ASSERT_TRUE(box_.RetrieveDatabase("7", ""));
  EXPECT_EQ(box_.interval(), BoxControl::kDefaultInterval);
}

TEST_F(BoxControlTest, MissingCaptureDeviceEndsBoxControl) {
  WriteKeys();
  Register({});
  // devicenum 1 asks for a second capture device while only one source exists.
  Initialize("7", "", 2, 1);  // device 2 of one
  // Box control ends at the failed interface request; this is the last log line.
  EXPECT_EQ(Log().back(), "[Wakeward][CScheduleWnd][InitializeBox] IID_ITeskUSBHDAPI fail - 0x80004003");
  // The input stays at 1 although 2 was asked for, and no keys are sent.
  EXPECT_EQ(hardware_->Status().selected_input, 1);
  EXPECT_TRUE(Received().empty());
}

TEST_F(BoxControlTest, PlainProcessUsesItsOwnTreeForAnotherConsoleUser) {
  // Skipped as root, because root reaches every user's tree and no message would be sent.
  if (geteuid() == 0) GTEST_SKIP() << "root reaches every user's tree";
  // The console user is another uid than this process. GetConsoleUserSid returns this process's
  // own SID and sends one privilege message to its own uid.
  users_.Set(platform::LookUpConsoleUser(geteuid() + 1));
  EXPECT_EQ(box_.GetConsoleUserSid(), sid());
  const auto messages = messenger_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Can't run by user privilege");
  EXPECT_EQ(messages[0].user.uid, geteuid());
}

}  // namespace
}  // namespace TESKTV::SERVICE
