#pragma once
// The programme-guide record the iEPG handler leaves in its exchange folder
// ("N.iepg", an XML document with root TeskIEPG and one Record), as the
// scheduler reads it before turning it into a schedule.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace quorvane::scheduler {

// Where the handler keeps the records: HKEY_LOCAL_MACHINE, a folder path.
// The handler has its own copy of these names; the two must stay equal.
// A record's file name is its number followed by this.

// Records are a few hundred bytes; anything this large is not one.
inline constexpr std::size_t kMaxIepgRecordBytes = 64 * 1024;

// The record's Mode text as a number.
enum IepgMode : std::uint8_t {
  kIepgModeUnknown = 0,  // missing or any other text
  kIepgModeAnalog = 1,
  kIepgModeDigital = 2,  // the only mode with major and minor channels
  kIepgModeDigitalCable = 3,
  kIepgModeSatellite = 4,
};

// The values of one record; the start time fields are UTC.
struct IepgRecord {
  std::uint8_t mode = kIepgModeUnknown;
  std::string title;  // UTF-8
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minutes = 0;
  std::int32_t duration = 0;  // minutes
  std::uint16_t rfChannel = 0;
  std::uint16_t majorChannel = 0;
  std::uint16_t minorChannel = 0;

  bool operator==(const IepgRecord&) const = default;
};

// Zeroes `record` and fills it from the file at `path`, element by element
// in this order: RFChannel, Mode, MajorChannel and MinorChannel (digital
// mode only), Duration, Year, Month, Day, Hour, Minutes, Title.
//
// Numbers are unsigned decimal integers, optionally surrounded by white
// space, that must fit their field (Duration: 0 ... 2^31 - 1). A value that
// does not convert sets its field to 0 and ends the reading with an error;
// the fields read before it keep their values. A missing element leaves its
// field 0 and the reading goes on, except Title: a record without one is an
// error. A missing or unknown Mode gives kIepgModeUnknown.
//
// The file must be a regular file (not a link, FIFO or device) of at most
// kMaxIepgRecordBytes bytes, belonging to this account or to root: the
// exchange folder is open to every account.
platform::Status ReadRecordiEPG(const std::string& path, IepgRecord& record);

}  // namespace quorvane::scheduler
