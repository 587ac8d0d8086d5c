// What the TV shows for the simulated hardware's state: the box's picture
// only when the capture device's selected input carries it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/SimulatedClock.h"
#include "sim/SimulatedHardware.h"
#include "sim/ui/TvPicture.h"

namespace quorvane::sim::ui {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;
constexpr std::int64_t kNewYear = 1767225600;  // 2026-01-01 00:00:00 UTC

// ShowOnTv's clock text is local time, so every test pins TZ first; the variable then stays set
// for the rest of the test process.
class TvPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
};

// The state is made on the real simulated hardware, so the picture follows
// what the capture device reports, not a guess at it.
TEST_F(TvPictureTest, ShowsThePictureOnlyWhenTheSelectedInputCarriesTheBox) {
  // selected_input is the capture input picked after the settings, occupied marks the device as
  // held by another program, and advance_ms moves the clock, which is how a boot-ms delay passes.
  struct Case {
    const char* name;
    Settings settings;
    int selected_input;
    bool occupied;
    int advance_ms;  // after the settings
    TvMode mode;
    const char* reason;
  };
  // The "input" setting is where the box is wired, and a picture needs the box on, its input
  // selected and the boot over: with boot-ms 5000, 1000 ms in is still starting, while 5000 ms in
  // shows the picture.
  const Case cases[] = {
      {"on at its input", {{"power", "on"}, {"channel", "123"}}, 1, false, 0, TvMode::kPicture, ""},
      {"off", {{"channel", "123"}}, 1, false, 0, TvMode::kNoSignal, "The box is off."},
      {"on, other input selected",
       {{"power", "on"}, {"input", "2"}},
       1,
       false,
       0,
       TvMode::kNoSignal,
       "Input 1 is selected; the box is wired to input 2."},
      {"on, its input selected", {{"power", "on"}, {"input", "3"}}, 3, false, 0, TvMode::kPicture, ""},
      {"off, other input selected", {{"input", "2"}}, 1, false, 0, TvMode::kNoSignal, "The box is off."},
      {"starting", {{"boot-ms", "5000"}, {"power", "on"}}, 1, false, 1000, TvMode::kNoSignal,
       "The box is starting."},
      {"started", {{"boot-ms", "5000"}, {"power", "on"}}, 1, false, 5000, TvMode::kPicture, ""},
      {"occupied with a picture", {{"power", "on"}}, 1, true, 0, TvMode::kPicture, ""},
      {"occupied without", {}, 1, true, 0, TvMode::kNoSignal, "The box is off."},
  };
  // A fresh clock and hardware per case keep one case's power, input or boot countdown from
  // leaking into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SimulatedClock clock;
    SimulatedHardware hardware(clock, 3);
    ASSERT_TRUE(hardware.Configure(c.settings).ok());
    ASSERT_TRUE(hardware.SelectInput(c.selected_input).ok());
    hardware.SetOccupied(c.occupied);
    // The clock moves only after power is set on, so the advance counts against the boot delay
    // that power on began.
    clock.Advance(std::chrono::milliseconds(c.advance_ms));

    // The seconds argument feeds only the clock text here, which for kNewYear is expected as
    // 01:00:00 below.
    const TvPicture tv = ShowOnTv(hardware.Status(), kNewYear);
    EXPECT_EQ(tv.mode, c.mode);
    EXPECT_EQ(tv.reason, c.reason);
    EXPECT_EQ(tv.headline, c.mode == TvMode::kPicture ? "" : "NO SIGNAL");
    EXPECT_EQ(tv.lamp_on, c.mode == TvMode::kPicture);
    EXPECT_EQ(tv.input, "INPUT " + std::to_string(c.selected_input));
    EXPECT_EQ(tv.occupied, c.occupied);
    const std::string description = tv.Describe();
    // Occupancy shows in Describe and the wiring text whether or not there is a picture, as the
    // "occupied without" case checks.
    EXPECT_EQ(description.find("occupied") != std::string::npos, c.occupied) << description;
    EXPECT_EQ(tv.wiring.find("occupied by another capture program") != std::string::npos, c.occupied) << tv.wiring;
    if (c.mode == TvMode::kPicture) {
      // With a picture, the description must begin with the channel and the local clock text.
      EXPECT_EQ(description.rfind("Channel " + tv.channel + ", 01:00:00", 0), 0u) << description;
    } else {
      EXPECT_NE(description.find(c.reason), std::string::npos) << description;
    }
  }
}

TEST_F(TvPictureTest, ShowsTheChannelAndTheNumberBeingTyped) {
  platform::SimulatedClock clock;
  SimulatedHardware hardware(clock, 3);
  // digits 3 makes the box wait for a third digit, and with decimal set a dotted channel such as
  // 13.2 is accepted.
  ASSERT_TRUE(hardware.Configure({{"power", "on"}, {"channel", "13.2"}, {"decimal", "1"}, {"digits", "3"}}).ok());
  TvPicture tv = ShowOnTv(hardware.Status(), kNewYear);
  EXPECT_EQ(tv.channel, "13.2");
  EXPECT_EQ(tv.typing, "");

  // Two digits of three: the box waits for more and shows them.
  hardware.Press(RemoteKey::k4, Aim::kBox);
  // The keys are 300 ms apart so the second one counts as the next digit; a key pressed too soon
  // after the previous one is missed.
  clock.Advance(std::chrono::milliseconds(300));
  hardware.Press(RemoteKey::k2, Aim::kBox);
  tv = ShowOnTv(hardware.Status(), kNewYear);
  EXPECT_EQ(tv.channel, "13.2");
  EXPECT_EQ(tv.typing, "42_");
  EXPECT_EQ(tv.Describe(), "Channel 13.2, 01:00:00, typing 42.");

  // The pause settles it: the new channel, nothing typed.
  clock.Advance(std::chrono::seconds(3));
  // Three seconds without a key commit the two typed digits, so 42 replaces 13.2 and nothing is
  // shown as typed.
  tv = ShowOnTv(hardware.Status(), kNewYear);
  EXPECT_EQ(tv.channel, "42");
  EXPECT_EQ(tv.typing, "");
}

TEST_F(TvPictureTest, SaysWhyTheSimulatorCannotBeAsked) {
  // An error in place of a status gives the no-simulator screen, with the error text as the reason
  // and no input label.
  const TvPicture tv = ShowOnTv(platform::MakeError("no simulator is running on /run/q.sock"), kNewYear);
  EXPECT_EQ(tv.mode, TvMode::kNoSimulator);
  EXPECT_EQ(tv.headline, "NO SIMULATOR");
  EXPECT_EQ(tv.reason, "no simulator is running on /run/q.sock");
  EXPECT_FALSE(tv.lamp_on);
  EXPECT_FALSE(tv.occupied);
  EXPECT_EQ(tv.input, "");
  EXPECT_NE(tv.Describe().find("/run/q.sock"), std::string::npos);
}

// The clock is local time: Berlin is UTC+1 in winter, UTC+2 in summer.
TEST_F(TvPictureTest, TheClockShowsLocalTime) {
  // Each pair is a count of UTC seconds and the local clock text expected under the TZ from SetUp;
  // kNewYear - 3601 rolls back past midnight to 23:59:59.
  const std::pair<std::int64_t, const char*> cases[] = {
      {kNewYear, "01:00:00"},
      {kNewYear + 59, "01:00:59"},
      {1782909296, "14:34:56"},  // 2026-07-01 12:34:56 UTC
      {1774746000, "03:00:00"},  // 2026-03-29 01:00:00 UTC, the first second of summer time
      {kNewYear - 3601, "23:59:59"},
  };
  platform::SimulatedClock clock;
  SimulatedHardware hardware(clock, 3);
  // The status never changes here; only the seconds argument differs from case to case.
  for (const auto& [now, text] : cases) EXPECT_EQ(ShowOnTv(hardware.Status(), now).clock, text) << now;
}

TEST_F(TvPictureTest, EachChannelKeepsItsColourAndNeighboursDiffer) {
  const char* channels[] = {"1", "2", "12", "13", "123", "124", "13.1", "13.2", "999", "1000"};
  for (const char* channel : channels) {
    // A hue must lie in [0, 360) and come out the same on a second call for the same channel.
    const int hue = ChannelHue(channel);
    EXPECT_GE(hue, 0);
    EXPECT_LT(hue, 360);
    EXPECT_EQ(ChannelHue(channel), hue);
  }
  const std::pair<const char*, const char*> neighbours[] = {{"1", "2"}, {"12", "13"}, {"123", "124"}, {"13.1", "13.2"}};
  for (const auto& [a, b] : neighbours) {
    // The gap is measured around the colour wheel, so hues 350 and 10 are 20 apart, not 340, and
    // that shorter way must reach 30.
    const int gap = std::abs(ChannelHue(a) - ChannelHue(b));
    EXPECT_GE(std::min(gap, 360 - gap), 30) << a << " and " << b;
  }
}

}  // namespace
}  // namespace quorvane::sim::ui
