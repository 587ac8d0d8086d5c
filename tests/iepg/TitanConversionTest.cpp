/*
 * Tests CTitanIEPG's conversion of downloaded programme files into scheduler record files,
 * together with the Windows code-page fallback, key descrambling, and the decoder library that
 * ConvertFile loads. The fixture writes a download, reserves an empty record file under the next
 * number, runs ConvertFile and reads the record back as a map from element paths to text. The
 * cases cover field mapping, channel rules by mode, how the length is derived, dropping of
 * non-numeric values, documents that must leave the record empty, and failures in the key settings
 * or in loading the decoder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "iepg/DecoderKey.h"
#include "iepg/TitanIEPG.h"
#include "iepg/Windows1252.h"
#include "platform/debug/DebugOutput.h"
#include "tests/iepg/IepgTestSupport.h"

namespace quorvane::iepg {
namespace {

using testing::IepgMachine;
using testing::ProgramFields;
using testing::ReadRecord;
using testing::TitanFile;
using Values = std::map<std::string, std::string>;

// Starts at 23:30 and ends 75 minutes later, in the next month. It also carries fields that the
// record does not keep.
const ProgramFields kEvening{
    {"program-title", "Evening News"},  {"tv-mode", "digital"},       {"station", "WXYZ"},
    {"rf-channel", "32"},               {"psip-major", "7"},          {"psip-minor", "1"},
    {"start-date", "20260131"},         {"start-time", "23:30"},      {"end-date", "20260201"},
    {"end-time", "00:45"},              {"duration", "01:15"},        {"episode-title", "Late"},
    {"program-description", "Today."},
};

class TitanConversionTest : public ::testing::Test {
 protected:
  // Converts `content` (encrypted first) into a fresh record file, made
  // empty beforehand as the handler reserves it.
  Values Convert(const std::string& content, HRESULT expected = platform::S_OK) {
    const std::string input = machine_.Download("show.tvpi", content);
    // Each call writes to a new number, starting at 1, so the checks in a loop never read an
    // earlier case's record.
    output_ = machine_.RecordPath(++number_);
    testing::WriteText(output_, "");
    CTitanIEPG titan(testing::kHandlerPath, machine_.settings());
    EXPECT_EQ(titan.ConvertFile(input, output_), expected);
    return ReadRecord(output_);
  }

  IepgMachine machine_;
  std::string output_;
  int number_ = 0;
};

// Only the first programme is used. The 01:15 duration becomes 75 minutes. Station, episode,
// description and end fields do not appear in the record.
TEST_F(TitanConversionTest, RecordRequestGivesTheRecordOfItsFirstProgramme) {
  ProgramFields second{{"program-title", "Late Show"}, {"tv-mode", "analog"}, {"rf-channel", "4"}};
  const Values record = Convert(TitanFile("tv-program-info", {kEvening, second}));
  EXPECT_EQ(record, (Values{{"RFChannel", "32"},
                            {"Mode", "digital"},
                            {"MajorChannel", "7"},
                            {"MinorChannel", "1"},
                            {"Duration", "75"},
                            {"StartTime/Year", "2026"},
                            {"StartTime/Month", "1"},
                            {"StartTime/Day", "31"},
                            {"StartTime/Hour", "23"},
                            {"StartTime/Minutes", "30"},
                            {"Title", "Evening News"}}));
  // The record is a document of its own, in the order the scheduler reads it.
  const std::string text = testing::ReadText(output_);
  // rfind at position 0 only matches when the text starts with the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_LT(text.find("<RFChannel>"), text.find("<Mode>"));
  EXPECT_LT(text.find("<Duration>"), text.find("<StartTime>"));
  EXPECT_LT(text.find("<StartTime>"), text.find("<Title>"));
}

// The child elements arrive in a different order and the record comes out the same. "0212" is
// normalised to 212, leading zeros vanish from the date and time parts, and with no PSIP fields
// there are no Major or Minor channels.
TEST_F(TitanConversionTest, WatchRequestInAnotherChildOrderGivesTheSameKindOfRecord) {
  const ProgramFields program{{"duration", "00:45"},  {"start-time", "06:05"},   {"program-title", "Morning"},
                              {"rf-channel", "0212"}, {"start-date", "20260704"}, {"tv-mode", "satellite"}};
  EXPECT_EQ(Convert(TitanFile("tv-viewer-info", {program})),
            (Values{{"RFChannel", "212"},
                    {"Mode", "satellite"},
                    {"Duration", "45"},
                    {"StartTime/Year", "2026"},
                    {"StartTime/Month", "7"},
                    {"StartTime/Day", "4"},
                    {"StartTime/Hour", "6"},
                    {"StartTime/Minutes", "5"},
                    {"Title", "Morning"}}));
}

// Only digital keeps the PSIP major and minor numbers. Cable is written as analog, mode names are
// lower-cased, and digital_cable keeps its name but has no PSIP numbers.
TEST_F(TitanConversionTest, ChannelsFollowTheMode) {
  struct Case {
    std::string tvMode;
    Values channels;
  };
  const std::vector<Case> cases{
      {"analog", {{"RFChannel", "5"}, {"Mode", "analog"}}},
      // Analog cable is tuned like analog.
      {"cable", {{"RFChannel", "5"}, {"Mode", "analog"}}},
      {"digital", {{"RFChannel", "5"}, {"Mode", "digital"}, {"MajorChannel", "9"}, {"MinorChannel", "3"}}},
      {"digital_cable", {{"RFChannel", "5"}, {"Mode", "digital_cable"}}},
      {"Satellite", {{"RFChannel", "5"}, {"Mode", "satellite"}}},
  };
  for (const Case& c : cases) {
    const ProgramFields program{{"tv-mode", c.tvMode}, {"rf-channel", "5"}, {"psip-major", "9"},
                                {"psip-minor", "3"},   {"program-title", "T"}};
    Values record = Convert(TitanFile("tv-program-info", {program}));
    record.erase("Title");
    EXPECT_EQ(record, c.channels) << c.tvMode;
  }
}

// The start is 20260131 23:30 in every case. A duration takes precedence over an end time; "90"
// with no colon counts as minutes. Ending 00:45 on 20260201 gives 75. An end time of 00:10 with no
// date rolls to the next day and gives 40. An end before the start on the same date, a duration
// that is not a number, or no time fields at all give no Duration.
TEST_F(TitanConversionTest, LengthComesFromTheDurationOrFromTheEnd) {
  struct Case {
    ProgramFields times;
    std::optional<std::string> minutes;
  };
  const std::vector<Case> cases{
      {{{"duration", "02:00"}, {"end-time", "23:59"}}, "120"},
      {{{"duration", "90"}}, "90"},
      // Over midnight into the next month, from end-date and end-time.
      {{{"end-date", "20260201"}, {"end-time", "00:45"}}, "75"},
      // No end-date: an end before the start is on the next day.
      {{{"end-time", "00:10"}}, "40"},
      {{{"end-date", "20260131"}, {"end-time", "22:00"}}, std::nullopt},
      {{{"duration", "soon"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    ProgramFields program{{"program-title", "T"}, {"start-date", "20260131"}, {"start-time", "23:30"}};
    // The case's fields follow the fixed title and start fields.
    program.insert(program.end(), c.times.begin(), c.times.end());
    const Values record = Convert(TitanFile("tv-program-info", {program}));
    auto duration = record.find("Duration");
    EXPECT_EQ(duration == record.end() ? std::nullopt : std::optional<std::string>(duration->second), c.minutes)
        << "case with " << c.times.size() << " time fields, first "
        << (c.times.empty() ? "-" : c.times.front().first);
  }
}

// "x1", "-7" and "1.5" are all dropped. Month 13 makes the start date invalid, so no StartTime
// part is written even though the time itself is valid.
TEST_F(TitanConversionTest, ValuesThatAreNoNumbersAreLeftOut) {
  const ProgramFields program{{"program-title", "T"}, {"tv-mode", "digital"},      {"rf-channel", "x1"},
                              {"psip-major", "-7"},   {"psip-minor", "1.5"},       {"start-date", "20261301"},
                              {"start-time", "10:00"}};
  EXPECT_EQ(Convert(TitanFile("tv-program-info", {program})), (Values{{"Mode", "digital"}, {"Title", "T"}}));
}

// A bare ampersand survives as it is, and an escaped one is decoded, so the title still converts.
TEST_F(TitanConversionTest, BareAmpersandInATitleIsRecovered) {
  const Values record = Convert(
      TitanFile("tv-program-info", {{{"program-title", "Tom & Jerry &amp; Friends"}, {"rf-channel", "3"}}}));
  EXPECT_EQ(record.at("Title"), "Tom & Jerry & Friends");
}

// A default namespace and a version attribute do not change how the fields map.
TEST_F(TitanConversionTest, NamespacedFileConvertsTheSame) {
  const std::string content =
      "<tv-program-info xmlns=\"http://example.org/titantv\" version=\"1.0\"><program>"
      "<program-title>Spaced</program-title><rf-channel>8</rf-channel></program></tv-program-info>";
  EXPECT_EQ(Convert(content), (Values{{"RFChannel", "8"}, {"Title", "Spaced"}}));
}

// The local file is referenced through an external general entity, an external DTD subset, an
// external parameter entity, and XInclude. Its text must not reach the record in any of these
// cases.
TEST_F(TitanConversionTest, LocalFilesNeverReachTheRecord) {
  const std::string secretPath = machine_.dir().File("secret.txt");
  testing::WriteText(secretPath, "TOP-SECRET-CONTENT");
  const std::string url = "file://" + secretPath;
  const std::vector<std::string> attacks{
      "<!DOCTYPE tv-program-info [<!ENTITY leak SYSTEM \"" + url + "\">]>"
      "<tv-program-info version=\"1.0\"><program><program-title>&leak;</program-title></program></tv-program-info>",
      "<!DOCTYPE tv-program-info SYSTEM \"" + url + "\">"
      "<tv-program-info version=\"1.0\"><program><program-title>x</program-title></program></tv-program-info>",
      "<!DOCTYPE tv-program-info [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]>"
      "<tv-program-info version=\"1.0\"><program><program-title>x</program-title></program></tv-program-info>",
      "<tv-program-info version=\"1.0\" xmlns:xi=\"http://www.w3.org/2001/XInclude\"><program><program-title>"
      "<xi:include href=\"" + url + "\" parse=\"text\"/></program-title></program></tv-program-info>",
  };
  for (const std::string& attack : attacks) {
    (void)Convert(attack);
    // The record file is checked whatever the conversion returned.
    EXPECT_EQ(testing::ReadText(output_).find("TOP-SECRET"), std::string::npos) << attack;
  }
}

// Each of these documents leaves the pre-made record file at zero bytes. The oversized case is the
// limit in spaces plus the surrounding tags, so it is over the limit.
TEST_F(TitanConversionTest, UnusableFilesLeaveTheRecordEmpty) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"malformed", "<tv-program-info version=\"1.0\"><program><program-title>cut"},
      {"not TitanTV", "<tv-listing><program><program-title>x</program-title></program></tv-listing>"},
      {"no programme", "<tv-program-info version=\"1.0\"/>"},
      {"oversized", "<tv-program-info>" + std::string(CIEPG::kMaxSourceBytes, ' ') + "</tv-program-info>"},
      {"binary", std::string("\x00\x01\x02\xff garbage", 12)},
  };
  for (const auto& [name, content] : cases) {
    const Values record = Convert(content);
    EXPECT_TRUE(record.empty()) << name;
    EXPECT_EQ(std::filesystem::file_size(output_), 0u) << name;
  }
}

// The cases show bytes from 0xA0 upward mapping to the same code points, plain ASCII passing
// through, and 0x80 to 0x9F following the Windows-1252 table.
TEST(Windows1252Test, EveryByteBecomesItsCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain ASCII", "plain ASCII"},
      {"Caf\xE9 \xFC" "ber \xDF \xFF \xA0", "Caf\u00e9 \u00fcber \u00df \u00ff \u00a0"},
      // 0x80 ... 0x9F are the code page's own characters.
      {"\x80 \x85 \x8A \x91\x92 \x93\x94 \x96 \x97 \x99 \x9F",
       "\u20ac \u2026 \u0160 \u2018\u2019 \u201c\u201d \u2013 \u2014 \u2122 \u0178"},
      // The five it leaves undefined keep their C1 control.
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008d\u008f\u0090\u009d"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Windows1252ToUtf8(bytes), text) << bytes;
}

// TitanTV files come from Windows machines; one that claims UTF-8 but is
// not is in their code page.
TEST_F(TitanConversionTest, TitleThatIsNotUtf8IsReadInTheWindowsCodePage) {
  // Wraps a raw title in a one-programme document with an optional XML declaration in front.
  const auto file = [](const std::string& declaration, const std::string& title) {
    return declaration + "<tv-program-info version=\"1.0\"><program><program-title>" + title +
           "</program-title><rf-channel>5</rf-channel></program></tv-program-info>";
  };
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const struct {
    const char* name;
    std::string content;
    std::string title;
  } cases[] = {
      {"no declaration", file("", "Caf\xE9 \x93Late\x94 \x80 5"), "Caf\u00e9 \u201cLate\u201d \u20ac 5"},
      {"declared UTF-8", file(utf8, "Na\xEFve \x96 M\xFCller"), "Na\u00efve \u2013 M\u00fcller"},
      {"byte-order mark", file("\xEF\xBB\xBF" + utf8, "Cr\xE8me"), "Cr\u00e8me"},
      {"undefined byte", file("", "A\x81" "B\xE9"), "A\u0081B\u00e9"},
      {"valid UTF-8 stays", file(utf8, "Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\u00e9 \u20ac"},
      // A declared 8-bit encoding is the parser's to read: 0x93 there is a C1 control.
      {"declared Latin-1", file("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "Caf\xE9\x93"),
       "Caf\u00e9\u0093"},
  };
  // The fallback values mean that a missing field fails the comparison rather than throwing.
  // Checking RFChannel shows the rest of the document still parsed.
  for (const auto& c : cases) {
    const Values record = Convert(c.content);
    EXPECT_EQ(record.count("Title") ? record.at("Title") : "<no title>", c.title) << c.name;
    EXPECT_EQ(record.count("RFChannel") ? record.at("RFChannel") : "", "5") << c.name;
  }
}

// The decoder is an outside library in the real world; the stand-in must
// not stall on a FIFO either, and rewrites a file without leaving anything
// beside it.
TEST_F(TitanConversionTest, DecoderRefusesAFifoAtOnceAndLeavesNothingBesideAFile) {
  auto library = platform::DynamicLibrary::Open(testing::kDecoderPath);
  ASSERT_TRUE(library.ok()) << library.error().message;
  // The decoder takes a path, a key id, the key text and its length, and decodes the file in
  // place.
  auto decode = library->Function<DecoderFunction>(kDecoderExport);
  ASSERT_TRUE(decode.ok());

  const std::string fifo = machine_.dir().File("Downloads/x.tvpi");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO has to be refused before any read, so the key arguments here are never used.
  auto call = std::async(std::launch::async, [&] { return (*decode)(fifo.c_str(), 1, "key", 32); });
  const bool returned = call.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  if (!returned) {
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // lets it go on
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(call.get(), -2);  // cannot read
  EXPECT_TRUE(returned);
  ASSERT_EQ(::unlink(fifo.c_str()), 0);

  const std::string input = machine_.Download("show.tvpi", TitanFile("tv-program-info", {kEvening}));
  // A mode other than the default, so the check below shows that the decoder keeps it.
  ASSERT_EQ(::chmod(input.c_str(), 0640), 0);
  EXPECT_EQ((*decode)(input.c_str(), testing::kKeyId, testing::kKeyText, kDecoderKeyLength), 0);
  EXPECT_EQ(testing::ReadText(input), TitanFile("tv-program-info", {kEvening}));
  struct stat info {};
  ASSERT_EQ(::stat(input.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::vector<std::string> beside;
  // After the FIFO is removed, only the decoded file itself may be left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(machine_.dir().File("Downloads"))) {
    beside.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(beside, std::vector<std::string>{"show.tvpi"});
}

// Passing false to Download keeps the file unencrypted. The decoder leaves plain text unchanged
// and the conversion succeeds.
TEST_F(TitanConversionTest, PlainFilePassesTheDecoderUnchanged) {
  const std::string input = machine_.Download("plain.tvpi", TitanFile("tv-program-info", {kEvening}), false);
  std::filesystem::create_directories(machine_.dataPath());
  CTitanIEPG titan(testing::kHandlerPath, machine_.settings());
  ASSERT_EQ(titan.ConvertFile(input, machine_.RecordPath(1)), platform::S_OK);
  EXPECT_EQ(ReadRecord(machine_.RecordPath(1)).at("Title"), "Evening News");
}

// A file encrypted with another key still returns S_OK. The decoder leaves it byte for byte as it
// was, and the record stays empty.
TEST_F(TitanConversionTest, WrongKeyLeavesTheFileEncryptedAndTheRecordEmpty) {
  const std::string input = machine_.Download("show.tvpi", TitanFile("tv-program-info", {kEvening}), false);
  testing::EncryptWithStandInDecoder(input, "another key", testing::kKeyId);
  const std::string encrypted = testing::ReadText(input);
  std::filesystem::create_directories(machine_.dataPath());
  CTitanIEPG titan(testing::kHandlerPath, machine_.settings());
  EXPECT_EQ(titan.ConvertFile(input, machine_.RecordPath(1)), platform::S_OK);
  EXPECT_EQ(testing::ReadText(input), encrypted);
  EXPECT_TRUE(ReadRecord(machine_.RecordPath(1)).empty());
}

// Per the expectations, even bytes drop by 1 and odd bytes by 2, wrapping below zero: "BDFH"
// becomes A, B, E, F, and 0x00 0x01 both become 0xFF. An empty key text stays empty.
TEST(DecoderKeyTest, DescramblesEvenAndOddBytesDifferentlyWithWrapAround) {
  EXPECT_EQ(DescrambleKeyText("bcbc"), "aaaa");
  EXPECT_EQ(DescrambleKeyText("BDFH"), "ABEF");
  EXPECT_EQ(DescrambleKeyText(std::string("\x00\x01", 2)), "\xff\xff");
  EXPECT_EQ(DescrambleKeyText(""), "");
}

// The setting holds the key in scrambled form. A 32-byte key decodes and yields a title; with 33
// bytes ConvertFile returns E_UNEXPECTED and no title is written.
TEST_F(TitanConversionTest, KeyOfThirtyTwoBytesIsUsedAndOneOfThirtyThreeRefused) {
  struct Case {
    std::string key;
    HRESULT expected;
  };
  const std::vector<Case> cases{
      {std::string(32, 'k'), platform::S_OK},
      {std::string(33, 'k'), platform::E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(machine_.settings().WriteString(Hive::LocalMachine, kIepgKey, kKeyTextValue,
                                                testing::ScrambleKeyText(c.key)));
    const std::string input = machine_.Download("key.tvpi", TitanFile("tv-program-info", {kEvening}), false);
    // Encrypted for the key as the decoder receives it (33 bytes cannot be).
    testing::EncryptWithStandInDecoder(input, c.key.substr(0, 32), testing::kKeyId);
    std::filesystem::create_directories(machine_.dataPath());
    output_ = machine_.RecordPath(++number_);
    CTitanIEPG titan(testing::kHandlerPath, machine_.settings());
    EXPECT_EQ(titan.ConvertFile(input, output_), c.expected) << c.key.size();
    EXPECT_EQ(ReadRecord(output_).count("Title"), c.expected == platform::S_OK ? 1u : 0u) << c.key.size();
  }
}

// Each value gets a new machine, so removing one key value leaves the other case's settings
// untouched. Without either value, conversion fails before the output file is created.
TEST_F(TitanConversionTest, MissingKeyValuesFailTheConversion) {
  for (const char* value : {kKeyTextValue, kKeyIdValue}) {
    IepgMachine machine;
    ASSERT_TRUE(machine.settings().DeleteValue(Hive::LocalMachine, kIepgKey, value));
    const std::string input = machine.Download("show.tvpi", TitanFile("tv-program-info", {kEvening}));
    CTitanIEPG titan(testing::kHandlerPath, machine.settings());
    EXPECT_EQ(titan.ConvertFile(input, machine.dir().File("out.iepg")), platform::E_UNEXPECTED) << value;
    EXPECT_FALSE(std::filesystem::exists(machine.dir().File("out.iepg")));
  }
}

// The decoder is looked for next to the handler's own path. A path with no folder gives
// E_UNEXPECTED. A folder without the decoder, or a library of that name without the export, gives
// E_ABORT. None of the three creates the output file.
TEST_F(TitanConversionTest, DecoderIsLookedForInTheHandlersOwnFolder) {
  const std::string input = machine_.Download("show.tvpi", TitanFile("tv-program-info", {kEvening}));
  const std::string output = machine_.dir().File("out.iepg");
  platform::DebugCapture debug;

  // No folder in the path.
  EXPECT_EQ(CTitanIEPG("TeskIEPG", machine_.settings()).ConvertFile(input, output), platform::E_UNEXPECTED);

  // A folder without the decoder.
  const std::string empty = machine_.dir().File("bin-empty");
  std::filesystem::create_directories(empty);
  EXPECT_EQ(CTitanIEPG(empty + "/TeskIEPG", machine_.settings()).ConvertFile(input, output), E_ABORT);
  EXPECT_TRUE(debug.Contains("[CTitanIEPG::ConvertFile] LoadLibrary failed."));

  // A library of that name without the export.
  const std::string other = machine_.dir().File("bin-other");
  std::filesystem::create_directories(other);
  std::filesystem::copy_file(QUORVANE_NO_EXPORT_LIBRARY, other + "/" + kDecoderFileName);
  EXPECT_EQ(CTitanIEPG(other + "/TeskIEPG", machine_.settings()).ConvertFile(input, output), E_ABORT);

  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace quorvane::iepg
