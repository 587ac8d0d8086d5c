// Reading a programme-guide record: the order of the elements, what a
// missing or unconvertible value does, and files that are no record.

#include "scheduler/iepg/IepgRecord.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "IepgTestFiles.h"
#include "tests/support/TempDir.h"

namespace quorvane::scheduler::testing {
namespace {

// The record RecordText{} describes.
IepgRecord FullRecord() {
  // Matches RecordText's defaults: the mode text "digital" gives kIepgModeDigital, and each other
  // field is its default element text read as a number.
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

// A record read before, so that a test sees the reader zero it.
IepgRecord Leftover() {
  // Three fields differ from FullRecord, so a reader that kept any earlier value of its output
  // would fail the comparison.
  IepgRecord r = FullRecord();
  r.title = "left over";
  r.rfChannel = 999;
  r.mode = kIepgModeSatellite;
  return r;
}

class IepgRecordTest : public ::testing::Test {
 protected:
  std::string Path() const { return temp_.File("12.iepg"); }

  quorvane::testing::TempDir temp_;
};

TEST_F(IepgRecordTest, ValuesAndWhatMissingOrBadOnesLeave) {
  struct Case {
    const char* name;
    std::function<void(RecordText&)> file;
    bool ok;
    // From FullRecord() to what the reader must leave.
    std::function<void(IepgRecord&)> expected;
  };
  // Major and minor stay at zero for any mode but digital, though the file holds 7 and 1; the mode
  // text must match exactly, with only white space around it allowed.
  const auto noChannels = [](IepgRecord& r) { r.majorChannel = r.minorChannel = 0; };
  // The failing rows show the reading order, which is RecordText's order: RFChannel, Mode, major
  // and minor channel, Duration, the start fields, then Title. A value that fails zeroes its own
  // field and every later one, while earlier fields keep what was read. Title is read last and
  // kept as written, spaces and all, with the entity decoded; a missing title fails the read yet
  // keeps the rest.
  const Case cases[] = {
      {"every value", [](RecordText&) {}, true, [](IepgRecord&) {}},
      // Mode texts; major and minor are read for "digital" only.
      {"analog", [](RecordText& f) { f.mode = "analog"; }, true,
       [&](IepgRecord& r) { r.mode = kIepgModeAnalog; noChannels(r); }},
      {"digital_cable", [](RecordText& f) { f.mode = "digital_cable"; }, true,
       [&](IepgRecord& r) { r.mode = kIepgModeDigitalCable; noChannels(r); }},
      {"satellite", [](RecordText& f) { f.mode = "satellite"; }, true,
       [&](IepgRecord& r) { r.mode = kIepgModeSatellite; noChannels(r); }},
      {"mode compared exactly", [](RecordText& f) { f.mode = "Digital"; }, true,
       [&](IepgRecord& r) { r.mode = kIepgModeUnknown; noChannels(r); }},
      {"mode missing", [](RecordText& f) { f.mode.reset(); }, true,
       [&](IepgRecord& r) { r.mode = kIepgModeUnknown; noChannels(r); }},
      {"mode empty", [](RecordText& f) { f.mode = ""; }, true,
       [&](IepgRecord& r) { r.mode = kIepgModeUnknown; noChannels(r); }},
      {"mode with line breaks around", [](RecordText& f) { f.mode = "\n  digital\n"; }, true, [](IepgRecord&) {}},
      {"analog: a bad major channel is not read",
       [](RecordText& f) {
         // With mode analog the major channel text is never converted, so "abc" neither fails the
         // read nor sets a value.
         f.mode = "analog";
         f.majorChannel = "abc";
       },
       true, [&](IepgRecord& r) { r.mode = kIepgModeAnalog; noChannels(r); }},
      // Missing elements give zeros; only the title is required.
      {"no RF channel", [](RecordText& f) { f.rfChannel.reset(); }, true, [](IepgRecord& r) { r.rfChannel = 0; }},
      {"no minor channel", [](RecordText& f) { f.minorChannel.reset(); }, true,
       [](IepgRecord& r) { r.minorChannel = 0; }},
      {"no duration, no start",
       [](RecordText& f) { f.duration = f.year = f.month = f.day = f.hour = f.minutes = std::nullopt; }, true,
       [](IepgRecord& r) { r.duration = r.year = r.month = r.day = r.hour = r.minutes = 0; }},
      {"empty title", [](RecordText& f) { f.title = ""; }, true, [](IepgRecord& r) { r.title = ""; }},
      {"title kept as written", [](RecordText& f) { f.title = " Tagesschau &amp; Wetter \u2013 20 Uhr "; }, true,
       [](IepgRecord& r) { r.title = " Tagesschau & Wetter \u2013 20 Uhr "; }},
      {"no title: read last, after everything else", [](RecordText& f) { f.title.reset(); }, false,
       [](IepgRecord& r) { r.title = ""; }},
      {"another root element holds no values", [](RecordText& f) { f.root = "Record"; }, false,
       [](IepgRecord& r) { r = {}; }},
      // Numbers: decimal digits with white space around, up to the width.
      {"white space and leading zeros", [](RecordText& f) { f.rfChannel = "\n\t 0041 \n"; }, true,
       [](IepgRecord&) {}},
      {"largest values of each width",
       [](RecordText& f) {
         // These are the upper ends of each width: 16 bits for RF channel, major channel and year,
         // 8 bits for month, hour and minutes, and 31 bits for duration. One more fails, as the
         // 65536, 256 and 2147483648 rows show.
         f.rfChannel = f.majorChannel = f.year = "65535";
         f.month = f.hour = f.minutes = "255";
         f.duration = "2147483647";
       },
       true,
       [](IepgRecord& r) {
         r.rfChannel = r.majorChannel = r.year = 65535;
         r.month = r.hour = r.minutes = 255;
         r.duration = 2147483647;
       }},
      // A value that does not convert: its field 0, nothing after it read.
      {"RF channel not a number", [](RecordText& f) { f.rfChannel = "abc"; }, false, [](IepgRecord& r) { r = {}; }},
      {"RF channel beyond 16 bits", [](RecordText& f) { f.rfChannel = "65536"; }, false,
       [](IepgRecord& r) { r = {}; }},
      {"RF channel negative", [](RecordText& f) { f.rfChannel = "-1"; }, false, [](IepgRecord& r) { r = {}; }},
      {"RF channel with a sign", [](RecordText& f) { f.rfChannel = "+5"; }, false, [](IepgRecord& r) { r = {}; }},
      {"RF channel empty", [](RecordText& f) { f.rfChannel = ""; }, false, [](IepgRecord& r) { r = {}; }},
      {"RF channel with a fraction", [](RecordText& f) { f.rfChannel = "4.5"; }, false, [](IepgRecord& r) { r = {}; }},
      {"RF channel hexadecimal", [](RecordText& f) { f.rfChannel = "0x10"; }, false, [](IepgRecord& r) { r = {}; }},
      {"RF channel with digits after a blank", [](RecordText& f) { f.rfChannel = "4 1"; }, false,
       [](IepgRecord& r) { r = {}; }},
      {"RF channel of many digits", [](RecordText& f) { f.rfChannel = std::string(40, '9'); }, false,
       [](IepgRecord& r) { r = {}; }},
      {"minor channel bad: major kept", [](RecordText& f) { f.minorChannel = "1a"; }, false,
       [](IepgRecord& r) {
         // Minor is read after major, so major keeps 7 while minor and everything after it fall to
         // zero, title included.
         r.minorChannel = 0;
         r.duration = r.year = r.month = r.day = r.hour = r.minutes = 0;
         r.title = "";
       }},
      {"duration beyond 31 bits", [](RecordText& f) { f.duration = "2147483648"; }, false,
       [](IepgRecord& r) {
         r.duration = r.year = r.month = r.day = r.hour = r.minutes = 0;
         r.title = "";
       }},
      {"month beyond 8 bits", [](RecordText& f) { f.month = "256"; }, false,
       [](IepgRecord& r) {
         // Year is read before month, so it keeps 2025; month, the later start fields and the
         // title are zeroed.
         r.month = r.day = r.hour = r.minutes = 0;
         r.title = "";
       }},
      {"minutes not a number", [](RecordText& f) { f.minutes = "half"; }, false,
       [](IepgRecord& r) {
         // Minutes is the last number, so only it and the title are lost.
         r.minutes = 0;
         r.title = "";
       }},
      // The width is what is checked here; the calendar comes later.
      {"month 13 reads", [](RecordText& f) { f.month = "13"; }, true, [](IepgRecord& r) { r.month = 13; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordText file;
    c.file(file);
    WriteRecord(Path(), file);
    IepgRecord expected = FullRecord();
    c.expected(expected);
    // The reader starts from Leftover, so every zero in the expectation has to come from the
    // reader itself.
    IepgRecord record = Leftover();
    const platform::Status read = ReadRecordiEPG(Path(), record);
    EXPECT_EQ(read.ok(), c.ok) << (read.ok() ? "" : read.error().message);
    EXPECT_EQ(record, expected);
  }
}

TEST_F(IepgRecordTest, AFailureNamesTheElementAndTheValue) {
  RecordText file;
  // The line break must come out as "?" in the message, next to the element's full path.
  file.duration = "ninety\nminutes";
  WriteRecord(Path(), file);
  IepgRecord record;
  const platform::Status read = ReadRecordiEPG(Path(), record);
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().message.find("TeskIEPG/Record/Duration"), std::string::npos) << read.error().message;
  // The value is shown on the same line.
  EXPECT_NE(read.error().message.find("ninety?minutes"), std::string::npos) << read.error().message;
}

TEST_F(IepgRecordTest, WhatIsNoRecordFileIsRefusedWithoutWaiting) {
  // A valid record elsewhere, so the link case points at a good file and is still refused for
  // being a link.
  const std::string target = temp_.File("elsewhere.iepg");
  WriteRecord(target);
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  // Each case must fail at once and leave the record zeroed. Opening a FIFO with no writer would
  // block, a link is refused even when it leads to a valid record, and the size row is one byte
  // over kMaxIepgRecordBytes.
  const Case cases[] = {
      {"missing", [](const std::string&) {}},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"a FIFO without a writer", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a valid record", [&](const std::string& p) { std::filesystem::create_symlink(target, p); }},
      {"a link to a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      // Only root makes devices; for anyone else this is a missing file.
      {"a device",
       [](const std::string& p) {
         if (::geteuid() == 0) {
           ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0);
         }
       }},
      {"one byte over the limit", [](const std::string& p) { WriteFile(p, RecordOfSize(kMaxIepgRecordBytes + 1)); }},
      {"not XML", [](const std::string& p) { WriteFile(p, "RFChannel=41\nTitle=News\n"); }},
      {"empty", [](const std::string& p) { WriteFile(p, ""); }},
      {"an entity declaration",
       [](const std::string& p) {
         WriteFile(p, "<?xml version=\"1.0\"?><!DOCTYPE TeskIEPG [<!ENTITY t \"News\">]>"
                      "<TeskIEPG><Record><Title>&t;</Title></Record></TeskIEPG>");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file named after it, so what one case leaves never meets the next.
    const std::string path = temp_.File(std::string(c.name) + ".iepg");
    c.make(path);
    // A case whose setup assertion failed is not read.
    if (::testing::Test::HasFatalFailure()) continue;
    IepgRecord record = Leftover();
    EXPECT_FALSE(ReadRecordiEPG(path, record).ok());
    // A refusal leaves the record fully zeroed, not holding the Leftover values.
    EXPECT_EQ(record, IepgRecord{});
  }
}

TEST_F(IepgRecordTest, ARecordOfExactlyTheLimitIsRead) {
  // With the one-byte-over row above, this makes the limit inclusive: a file of exactly
  // kMaxIepgRecordBytes reads, padding comment and all, as FullRecord.
  WriteFile(Path(), RecordOfSize(kMaxIepgRecordBytes));
  IepgRecord record;
  const platform::Status read = ReadRecordiEPG(Path(), record);
  EXPECT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(record, FullRecord());
}

TEST_F(IepgRecordTest, ARecordOfAnotherAccountIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
  WriteRecord(Path());
  // Mode 0644 keeps the file readable to everyone, so the refusal can only come from the owner and
  // not from the permissions.
  ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
  // 4242 is just an account other than root's own, which the test runs as.
  ASSERT_EQ(::chown(Path().c_str(), 4242, 4242), 0);
  IepgRecord record;
  const platform::Status read = ReadRecordiEPG(Path(), record);
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().message.find("another account"), std::string::npos) << read.error().message;
  EXPECT_EQ(record, IepgRecord{});
  // The same file back with its owner is read.
  ASSERT_EQ(::chown(Path().c_str(), ::geteuid(), ::getegid()), 0);
  // The same record variable, zeroed by the refusal, now reads as the full record.
  EXPECT_TRUE(ReadRecordiEPG(Path(), record).ok());
  EXPECT_EQ(record, FullRecord());
}

}  // namespace
}  // namespace quorvane::scheduler::testing
