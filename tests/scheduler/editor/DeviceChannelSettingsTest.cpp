// The current device's channel settings and the padding of a channel
// number.

#include "scheduler/editor/DeviceChannelSettings.h"

#include "EditorFixture.h"

namespace quorvane::scheduler::testing {
namespace {

class DeviceChannelSettingsTest : public EditorFixture {};

TEST_F(DeviceChannelSettingsTest, ValuesOfTheCurrentDeviceOverTheDefaults) {
  struct Case {
    const char* name;
    int digital, displayMode, inputType;  // -1: value missing
    std::size_t majorLength;
    int showMinor, input;
  };
  const Case cases[] = {
      {"digital 0", 0, 1, 0, 2, 1, 0},
      {"digital 1", 1, 0, 1, 3, 0, 1},
      {"digital 2", 2, 1, 0, 4, 1, 0},
      {"digital 7", 7, 1, 0, 4, 1, 0},
      // Missing numbers: Digital gives 2, the others keep the defaults.
      {"all missing", -1, -1, -1, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDevice(c.name, c.digital, c.displayMode, c.inputType);
    const DeviceChannelSettings got = ReadDeviceChannelSettings(store_);
    EXPECT_TRUE(got.readable);
    EXPECT_EQ(got.majorLength, c.majorLength);
    EXPECT_EQ(got.showMinor, c.showMinor);
    EXPECT_EQ(got.inputType, c.input);
  }
}

TEST_F(DeviceChannelSettingsTest, AnUnreadableDeviceKeepsTheCallersDefaults) {
  const DeviceChannelSettings editorDefaults;  // 0, 5, 1
  const DeviceChannelSettings importDefaults{0, 4, 0, false};
  // No Device key at all.
  EXPECT_EQ(ReadDeviceChannelSettings(store_), editorDefaults);
  EXPECT_EQ(ReadDeviceChannelSettings(store_, importDefaults), importDefaults);
  // The key without a current device.
  ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kDeviceKeyPath, "Count", 1));
  EXPECT_EQ(ReadDeviceChannelSettings(store_), editorDefaults);
  // A current device whose key is gone.
  ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", "Removed Box"));
  EXPECT_EQ(ReadDeviceChannelSettings(store_, importDefaults), importDefaults);
  // A name longer than the editor reads (no key can have it either).
  ASSERT_TRUE(store_.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", std::string(256, 'n')));
  EXPECT_EQ(ReadDeviceChannelSettings(store_), editorDefaults);
  // A valid name after it is read again.
  SetDevice("Box", 2, 0, 1);
  EXPECT_EQ(ReadDeviceChannelSettings(store_), (DeviceChannelSettings{1, 4, 0, true}));
}

TEST(FormatMajorChannelTest, PaddedToTheMajorLengthUnlessTheBoxTakesOk) {
  struct Case {
    long long number;
    int inputType;
    std::size_t length;
    const char* text;
  };
  const Case cases[] = {
      {4, 0, 2, "04"},   {4, 0, 3, "004"},   {4, 0, 4, "0004"},   {4, 0, 5, "00004"}, {4, 1, 4, "4"},
      {123, 0, 2, "123"}, {123, 0, 3, "123"}, {123, 0, 4, "0123"}, {5, 2, 3, "5"},     {0, 0, 2, "00"},
  };
  for (const Case& c : cases) {
    DeviceChannelSettings settings;
    settings.inputType = c.inputType;
    settings.majorLength = c.length;
    EXPECT_EQ(FormatMajorChannel(c.number, settings), c.text) << c.number << " " << c.length;
  }
}

}  // namespace
}  // namespace quorvane::scheduler::testing
