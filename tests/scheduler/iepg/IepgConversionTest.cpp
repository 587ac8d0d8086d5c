// A programme-guide record as a schedule record: channels by mode and
// device, the UTC start in local time, and the values an import starts from.

#include "scheduler/iepg/IepgConversion.h"

#include "tests/scheduler/editor/EditorFixture.h"

namespace quorvane::scheduler::testing {
namespace {

class IepgConversionTest : public EditorFixture {
 protected:
  // A digital record starting 2025-01-31 14:00 UTC for 90 minutes; each test changes only the
  // fields it is about.
  static IepgRecord Record() {
    IepgRecord r;
    r.mode = kIepgModeDigital;
    r.title = "Evening News";
    r.year = 2025;
    r.month = 1;
    r.day = 31;
    r.hour = 14;
    r.minutes = 0;
    r.duration = 90;
    r.rfChannel = 41;
    r.majorChannel = 7;
    r.minorChannel = 1;
    return r;
  }

  void NoCurrentDevice() {
    // Deleting the Device value leaves the import with no current device; the assertion makes sure
    // the settings really read as missing.
    store_.DeleteValue(Hive::CurrentUser, kDeviceKeyPath, "Device");
    ASSERT_FALSE(ReadImportChannelSettings(store_).readable);
  }

  wire::SCHEDULE_PROGRAM_BOX Convert(const IepgRecord& record) {
    const auto box = ToScheduleBox(record, clock_, store_);
    // A failed conversion is reported but gives an empty box, so a table of cases keeps going past
    // it.
    EXPECT_TRUE(box.ok()) << box.error().message;
    return box.ok() ? *box : wire::SCHEDULE_PROGRAM_BOX{};
  }
};

TEST_F(IepgConversionTest, ChannelsByModeAndDevice) {
  // -2 and -1 are outside every real setting, so they can mark these cases in the same int
  // columns.
  constexpr int kNone = -2;  // no current device; -1: the value is missing
  struct Case {
    const char* name;
    std::uint8_t mode;
    std::uint16_t rf, major, minor;
    int digital, displayMode, inputType;
    const char* majorText;
    const char* minorText;
  };
  // Digital modes pad the major channel to two, three or four digits for the settings 0, 1 and 2.
  // With the minor field hidden the two are combined: 1071 is 1000 + 10 × 7 + 1 and 99999 is 1000
  // + 10 × 9899 + 9. Analog, satellite and digital cable use the RF channel. Input type 1 writes
  // the number without padding, as the analog cases show.
  const Case cases[] = {
      {"digital, minor shown, padded", kIepgModeDigital, 41, 7, 1, 1, 1, 0, "007", "1"},
      {"digital, no minor: combined", kIepgModeDigital, 41, 7, 1, 1, 0, 0, "1071", ""},
      {"digital, minor shown, plain", kIepgModeDigital, 41, 12, 3, 0, 1, 1, "12", "3"},
      {"digital, zeros padded to four", kIepgModeDigital, 41, 0, 0, 2, 1, 0, "0000", "0"},
      {"digital, largest combined that fits", kIepgModeDigital, 41, 9899, 9, 1, 0, 0, "99999", ""},
      {"digital, largest minor that fits", kIepgModeDigital, 41, 5, 999, 1, 1, 0, "005", "999"},
      {"analog, two digits", kIepgModeAnalog, 5, 7, 1, 0, 1, 0, "05", ""},
      {"analog, plain", kIepgModeAnalog, 5, 7, 1, 0, 1, 1, "5", ""},
      {"analog, longer than the length", kIepgModeAnalog, 123, 0, 0, 0, 1, 0, "123", ""},
      {"analog, largest", kIepgModeAnalog, 65535, 0, 0, 2, 1, 0, "65535", ""},
      {"satellite, four digits", kIepgModeSatellite, 12, 7, 1, 2, 1, 0, "0012", ""},
      {"digital cable, three digits", kIepgModeDigitalCable, 12, 7, 1, 1, 1, 0, "012", ""},
      {"unknown mode: no channel", kIepgModeUnknown, 5, 7, 1, 1, 1, 0, "", ""},
      // A device key without values: two digits, and the import's own
      // default of no minor channel.
      {"digital, values missing", kIepgModeDigital, 41, 7, 1, -1, -1, -1, "1071", ""},
      {"analog, values missing", kIepgModeAnalog, 5, 0, 0, -1, -1, -1, "05", ""},
      // No device: no minor channel, numbers written plainly.
      {"digital, no device", kIepgModeDigital, 41, 7, 1, kNone, kNone, kNone, "1071", ""},
      {"analog, no device", kIepgModeAnalog, 5, 0, 0, kNone, kNone, kNone, "5", ""},
  };
  int device = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.digital == kNone) {
      NoCurrentDevice();
    } else {
      // Each case writes a new device name, so no setting from the case before can carry over.
      SetDevice("Box " + std::to_string(++device), c.digital, c.displayMode, c.inputType);
    }
    IepgRecord record = Record();
    record.mode = c.mode;
    record.rfChannel = c.rf;
    record.majorChannel = c.major;
    record.minorChannel = c.minor;
    const wire::SCHEDULE_PROGRAM_BOX box = Convert(record);
    EXPECT_EQ(wire::GetText(box.szMajorCh), c.majorText);
    EXPECT_EQ(wire::GetText(box.szMinorCh), c.minorText);
  }
}

TEST_F(IepgConversionTest, AChannelTheRecordCannotHoldIsRefused) {
  struct Case {
    const char* name;
    std::uint16_t major, minor;
    int displayMode;
  };
  // 1000 + 10 × 9899 + 10 = 100000 has six digits; a minor of 1000 has four where three fit.
  const Case cases[] = {
      {"combined channel of six digits", 9899, 10, 0},
      {"largest combined", 65535, 65535, 0},
      {"minor channel of four digits", 7, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDevice(c.name, 1, c.displayMode, 0);
    IepgRecord record = Record();
    record.majorChannel = c.major;
    record.minorChannel = c.minor;
    const auto box = ToScheduleBox(record, clock_, store_);
    ASSERT_FALSE(box.ok());
    // The conversion refuses instead of cutting the channel, and the message says which text was
    // too long.
    EXPECT_NE(box.error().message.find("longer than"), std::string::npos) << box.error().message;
  }
}

TEST_F(IepgConversionTest, TheUtcStartInLocalTime) {
  struct Case {
    const char* name;
    int year, month, day, hour, minute, duration;
    wire::Date_Time start, end;  // local; zero: no start
  };
  const wire::Date_Time none{};
  // The test zone is one hour ahead of UTC in winter and two in summer. On 2025-03-30 the clocks
  // go forward, so 00:30 UTC is 01:30 local while the end, 01:30 UTC, is already 03:30. An invalid
  // or out-of-range start leaves start and end zero.
  const Case cases[] = {
      {"winter: one hour east", 2025, 1, 31, 14, 0, 90, {2025, 1, 31, 15, 0, 0}, {2025, 1, 31, 16, 30, 0}},
      {"summer: two hours east", 2025, 7, 1, 14, 0, 30, {2025, 7, 1, 16, 0, 0}, {2025, 7, 1, 16, 30, 0}},
      {"local new year", 2025, 12, 31, 23, 30, 60, {2026, 1, 1, 0, 30, 0}, {2026, 1, 1, 1, 30, 0}},
      {"end after the clocks go forward", 2025, 3, 30, 0, 30, 60, {2025, 3, 30, 1, 30, 0}, {2025, 3, 30, 3, 30, 0}},
      {"leap day", 2024, 2, 29, 10, 5, 0, {2024, 2, 29, 11, 5, 0}, {2024, 2, 29, 11, 5, 0}},
      {"missing start", 0, 0, 0, 0, 0, 45, none, none},
      {"day 0", 2025, 1, 0, 14, 0, 45, none, none},
      {"29 February of a common year", 2025, 2, 29, 14, 0, 45, none, none},
      {"month 13", 2025, 13, 1, 14, 0, 45, none, none},
      {"hour 24", 2025, 1, 31, 24, 0, 45, none, none},
      {"minute 60", 2025, 1, 31, 14, 60, 45, none, none},
      {"before 1900", 1899, 12, 31, 12, 0, 45, none, none},
      {"after 9999 in local time", 9999, 12, 31, 23, 30, 45, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IepgRecord record = Record();
    record.year = static_cast<std::uint16_t>(c.year);
    record.month = static_cast<std::uint8_t>(c.month);
    record.day = static_cast<std::uint8_t>(c.day);
    record.hour = static_cast<std::uint8_t>(c.hour);
    record.minutes = static_cast<std::uint8_t>(c.minute);
    record.duration = c.duration;
    const wire::SCHEDULE_PROGRAM_BOX box = Convert(record);
    EXPECT_EQ(box.dtime, c.start);
    EXPECT_EQ(box.startdtime, c.start);
    EXPECT_EQ(box.enddtime, c.end);
    // The duration is copied even when the start is refused.
    EXPECT_EQ(box.timelen, c.duration);
  }
}

TEST_F(IepgConversionTest, TheValuesAnImportStartsFrom) {
  const wire::SCHEDULE_PROGRAM_BOX box = Convert(Record());
  EXPECT_EQ(wire::GetText(box.ID), "250131090703");  // the clock's local time
  EXPECT_EQ(wire::GetText(box.description), "Evening News");
  EXPECT_EQ(box.enable, 1);
  EXPECT_EQ(box.action, 0);
  EXPECT_EQ(box.eAction, 4);
  EXPECT_EQ(box.devicenum, 0);
  EXPECT_EQ(box.insource, 0);
  EXPECT_EQ(box.interval, wire::ONCE);
  EXPECT_EQ(box.splitfile, 0);
  EXPECT_EQ(box.splitsize, 0);
  EXPECT_EQ(wire::GetText(box.recpath), "");
  EXPECT_EQ(wire::GetText(box.recfile), "");
  EXPECT_EQ(box.bIsCbr, 1);
  EXPECT_EQ(box.lAudioFormat, 1);
  EXPECT_EQ(box.lAudioBitRate, 64);
  EXPECT_EQ(box.bEnablePreview, 1);
  EXPECT_EQ(box.lAudioVolume, 30);
  // Zero bit rates leave the defaults to whoever edits the record, as the editor's ForEditor does.
  EXPECT_EQ(box.lVideoAverageBitRate, 0);
  EXPECT_EQ(box.lVideoMinBitRate, 0);
  EXPECT_EQ(box.lVideoMaxBitRate, 0);
  for (const std::int32_t day : box.dayOfWeeks) EXPECT_EQ(day, 0);

  // A later import takes the later time.
  clock_.SetWall(WallAt(Local(2025, 12, 24, 18, 30, 59)));
  EXPECT_EQ(wire::GetText(Convert(Record()).ID), "251224183059");
}

TEST_F(IepgConversionTest, TitlesLongerThanTheRecordAreCut) {
  struct Case {
    std::string title;
    std::string description;
  };
  const std::string prefix(254, 'a');
  // The description holds 255 UTF-16 units: longer titles are cut to that, and the en dash takes
  // one unit, so that title is kept whole.
  const Case cases[] = {
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(300, 'x'), std::string(255, 'x')},
      {"Tagesschau \u2013 Wetter", "Tagesschau \u2013 Wetter"},
      // A character outside the BMP takes two units and is not split.
      {prefix + "\U0001F4FA", prefix},
  };
  for (const Case& c : cases) {
    IepgRecord record = Record();
    record.title = c.title;
    EXPECT_EQ(wire::GetText(Convert(record).description), c.description) << c.title.size();
  }
}

TEST_F(IepgConversionTest, TheCaptureApplicationWhenItsPathFits) {
  struct Case {
    const char* name;
    std::optional<std::string> appPath;
    std::string expected;
  };
  // Installation path plus suffix must fit the same 255 units; `longest` leaves exactly room for
  // the suffix.
  const std::string longest(255 - TESKTV::SCHEDULE::kCaptureAppSuffix.size(), 'p');
  const Case cases[] = {
      {"not installed", std::nullopt, ""},
      {"installed", "/opt/arcsoft", "/opt/arcsoft" + std::string(TESKTV::SCHEDULE::kCaptureAppSuffix)},
      {"longest path that fits", longest, longest + std::string(TESKTV::SCHEDULE::kCaptureAppSuffix)},
      {"one character too long", longest + "p", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes or deletes the value itself, so the order of the cases does not matter.
    if (c.appPath) {
      ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, TESKTV::SCHEDULE::kCaptureAppKey,
                                     TESKTV::SCHEDULE::kCaptureAppValue, *c.appPath));
    } else {
      store_.DeleteValue(Hive::LocalMachine, TESKTV::SCHEDULE::kCaptureAppKey, TESKTV::SCHEDULE::kCaptureAppValue);
    }
    // A path that does not fit gives an empty field rather than a cut one.
    EXPECT_EQ(wire::GetText(Convert(Record()).szAPPath), c.expected);
  }
}

}  // namespace
}  // namespace quorvane::scheduler::testing
