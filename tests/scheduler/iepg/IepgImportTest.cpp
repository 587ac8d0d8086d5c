// The import as the list window runs it: the record the number names, the
// editor over the imported record, the add and what the user sees of it.

#include "scheduler/iepg/IepgImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <vector>

#include "IepgTestFiles.h"
#include "interface/exchange/IepgExchange.h"
#include "platform/debug/DebugOutput.h"
#include "scheduler/iepg/IepgRecord.h"
#include "tests/scheduler/editor/EditorFixture.h"
#include "tests/scheduler/editor/FakeScheduleService.h"

namespace quorvane::scheduler::testing {
namespace {

// These are the expected debug lines: the entry line follows the record's file name, and the
// not-found text is followed by the full record path.
constexpr const char* kEntryLine = "[Entry] CSkinSchedulesMgt::AddiEPGToSchedule";
constexpr const char* kReadFailedLine = "[CSkinSchedulesMgt::AddiEPGToSchedule] ReadRecordiEPG failed.";
constexpr const char* kNotFoundLine = "[CSkinSchedulesMgt::AddiEPGToSchedule] Can not find iEPG file: ";

// Needs one captured line equal to the text; a longer line that merely contains it does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs ImportIepgRecord on a per-test record folder. The editor, message and reload callbacks are
// replaced by recorders, so a test can see what was opened, shown and reloaded.
class IepgImportTest : public EditorFixture {
 protected:
  // Each test starts with an empty folder set as the Data Path, ending in a separator, and with a
  // save path that the added schedule's recpath is compared with.
  IepgImportTest() {
    folder_ = temp_.File("iepg");
    std::filesystem::create_directories(folder_);
    SetDataPath(folder_ + "/");
    SetSavePathPreference(recordings_);
  }

  void SetDataPath(const std::string& value) {
    ASSERT_TRUE(store_.WriteString(Hive::LocalMachine, exchange::kIepgKey, exchange::kDataPathValue, value));
  }

  std::string RecordPath(int number) const { return folder_ + "/" + std::to_string(number) + ".iepg"; }

  // The editor's answer for a record: the schedule as saved, or nothing.
  using EditorAnswer = std::function<std::optional<TESKTV::SCHEDULE::ScheduleProgram>(const wire::SCHEDULE_PROGRAM_BOX&)>;

  // Saves the record unchanged.
  static EditorAnswer SaveUnchanged() {
    return [](const wire::SCHEDULE_PROGRAM_BOX& box) { return TESKTV::SCHEDULE::ScheduleProgram::FromBox(box); };
  }

  // The editor callback keeps a copy of each box it is handed before the test's answer decides
  // what is saved. A test can then check both what the editor got and what came back.
  int Import(std::int64_t number, EditorAnswer answer, TESKTV::SCHEDULE::ScheduleService* service) {
    const IepgImportContext context{
        clock_,
        store_,
        texts_,
        service,
        [this, answer](const wire::SCHEDULE_PROGRAM_BOX& box) {
          editorRecords_.push_back(box);
          return answer(box);
        },
        [this](const EditorMessage& message) { shown_.push_back(message); },
        [this] { ++reloads_; },
    };
    return ImportIepgRecord(context, number);
  }

  std::string folder_;
  FakeScheduleService service_;
  std::vector<wire::SCHEDULE_PROGRAM_BOX> editorRecords_;
  std::vector<EditorMessage> shown_;
  int reloads_ = 0;
};

TEST_F(IepgImportTest, TheNumberNamesTheRecordInTheDataPathFolder) {
  const char* const dataPaths[] = {"/", ""};  // the value's end: with or without a separator
  for (const char* end : dataPaths) {
    SCOPED_TRACE(std::string("Data Path ends with \"") + end + "\"");
    // With the empty end the Data Path has no trailing separator, so the import must add one.
    SetDataPath(folder_ + end);
    // Files 1, 12 and 120 sit side by side, so only the exact name 12.iepg gives the title
    // Programme 12.
    for (const int number : {1, 12, 120}) {
      RecordText file;
      file.title = "Programme " + std::to_string(number);
      WriteRecord(RecordPath(number), file);
    }
    editorRecords_.clear();
    platform::DebugCapture debug;
    EXPECT_EQ(Import(12, SaveUnchanged(), &service_), 1);
    ASSERT_EQ(editorRecords_.size(), 1u);
    EXPECT_EQ(wire::GetText(editorRecords_[0].description), "Programme 12");
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "12.iepg");
    EXPECT_EQ(lines[1], kEntryLine);
    EXPECT_FALSE(debug.Contains(kNotFoundLine));
  }
}

TEST_F(IepgImportTest, TheEditorShowsTheImportAndTheAddStoresWhatWasSaved) {
  SetDevice("Cable Box", 1, 1, 0);
  WriteRecord(RecordPath(12));  // digital 7.1, 2025-01-31 14:00 UTC, 90 minutes
  const std::string fileBefore = RecordText{}.Xml();
  const auto editor = [this](const wire::SCHEDULE_PROGRAM_BOX& box) -> std::optional<TESKTV::SCHEDULE::ScheduleProgram> {
    ScheduleEditorModel model(context_, box);
    EXPECT_EQ(model.name(), "Evening News");
    EXPECT_EQ(model.majorChannel(), "007");
    EXPECT_EQ(model.minorChannel(), "1");
    // The file's hour 14 shows as 15:00 here, and the edit below moves it to 15:15, the start the
    // add receives.
    EXPECT_EQ(model.times().startFields(), (wire::Date_Time{2025, 1, 31, 15, 0, 0}));
    EXPECT_EQ(model.times().duration(), (ClockTime{1, 30}));
    EXPECT_EQ(model.afterRecordIndex(), 0);  // "Exit Application"
    // The user moves the start by a quarter of an hour.
    model.SetStartTime({15, 15});
    const SaveResult saved = model.Save();
    EXPECT_TRUE(saved.saved) << (saved.message ? saved.message->text : "");
    return model.program();
  };

  EXPECT_EQ(Import(12, editor, &service_), 1);
  ASSERT_EQ(service_.added.size(), 1u);
  const wire::SCHEDULE_PROGRAM_BOX& added = service_.added[0];
  // The file holds no ID, action, interval or save path; these come from the import and the
  // editor, and recpath comes from the save path set in the constructor.
  EXPECT_EQ(wire::GetText(added.ID), "250131090703");
  EXPECT_EQ(wire::GetText(added.description), "Evening News");
  EXPECT_EQ(wire::GetText(added.szMajorCh), "007");
  EXPECT_EQ(wire::GetText(added.szMinorCh), "1");
  EXPECT_EQ(added.startdtime, (wire::Date_Time{2025, 1, 31, 15, 15, 0}));
  EXPECT_EQ(added.timelen, 90);
  EXPECT_EQ(added.eAction, 4);
  EXPECT_EQ(added.interval, wire::ONCE);
  EXPECT_EQ(wire::GetText(added.recpath), recordings_);
  EXPECT_TRUE(service_.updated.empty());
  EXPECT_EQ(reloads_, 1);
  EXPECT_TRUE(shown_.empty());

  // The record is only read.
  std::ifstream in(RecordPath(12), std::ios::binary);
  // Compared byte for byte with the default record text written at the start of the test.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), fileBefore);
}

TEST_F(IepgImportTest, CancelRefusalAndAFailedCall) {
  // One row per outcome: result is the import's return, added is the number of add calls the
  // service received, and reloads is the reload count.
  struct Case {
    const char* name;
    bool cancel;
    std::int32_t nErr;
    bool notThrough;
    int result;
    std::size_t added;
    int reloads;
    const char* shown;  // nullptr: no message
  };
  // Refusals and the failed call still reach the service once, but only a clean add reloads the
  // list. Error 9 has no text, and a call that does not get through shows nothing.
  const Case cases[] = {
      {"cancelled", true, 0, false, 1, 0, 0, nullptr},
      {"added", false, 0, false, 1, 1, 1, nullptr},
      {"refused: conflict", false, 7, false, 0, 1, 0, "This schedule setting conflicts with another existing schedule."},
      {"refused: start in the past", false, 5, false, 0, 1, 0,
       "WARNING: The time setting is not valid! Please change the time setting."},
      {"refused with a number without text", false, 9, false, 0, 1, 0, nullptr},
      {"the call did not get through", false, 0, true, 0, 1, 0, nullptr},
  };
  WriteRecord(RecordPath(12));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh service per case, so its add list starts empty; the fixture's shown_ and reloads_
    // are cleared by hand just below.
    FakeScheduleService service;
    service.nErr = c.nErr;
    service.notThrough = c.notThrough;
    shown_.clear();
    reloads_ = 0;
    const EditorAnswer answer =
        c.cancel ? EditorAnswer([](const wire::SCHEDULE_PROGRAM_BOX&) { return std::nullopt; }) : SaveUnchanged();
    EXPECT_EQ(Import(12, answer, &service), c.result);
    EXPECT_EQ(service.added.size(), c.added);
    EXPECT_TRUE(service.updated.empty());
    EXPECT_EQ(reloads_, c.reloads);
    if (c.shown == nullptr) {
      EXPECT_TRUE(shown_.empty());
    } else {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_EQ(shown_[0], (EditorMessage{"Velmora Scheduler", c.shown, MessageIcon::None}));
    }
  }
}

TEST_F(IepgImportTest, WithoutAConnectionNothingIsCalled) {
  WriteRecord(RecordPath(12));
  platform::DebugCapture debug;
  // A null service ends the import with 0 before the editor opens, and only the debug output says
  // why.
  EXPECT_EQ(Import(12, SaveUnchanged(), nullptr), 0);
  EXPECT_TRUE(editorRecords_.empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(reloads_, 0);
  EXPECT_TRUE(debug.Contains("no service connection"));
}

TEST_F(IepgImportTest, AnUnusableRecordEndsSilently) {
  struct Case {
    const char* name;
    std::function<void()> make;  // what is at 12.iepg, or the Data Path
    bool notFound;               // "Can not find iEPG file" is written
    const char* reason;          // a fragment of the line after
  };
  // Makes a case that writes the default record at 12.iepg after applying one change to its texts.
  const auto record = [this](std::function<void(RecordText&)> change) {
    return [this, change] {
      RecordText file;
      change(file);
      WriteRecord(RecordPath(12), file);
    };
  };
  const Case cases[] = {
      {"no file", [] {}, true, "cannot find"},
      {"another number's file only", [this] { WriteRecord(RecordPath(13)); }, true, "cannot find"},
      {"no title", record([](RecordText& f) { f.title.reset(); }), false, "Title"},
      {"a duration that is no number", record([](RecordText& f) { f.duration = "1h30"; }), false, "Duration"},
      {"a FIFO", [this] { ASSERT_EQ(::mkfifo(RecordPath(12).c_str(), 0600), 0); }, false, "not a regular file"},
      {"a folder", [this] { std::filesystem::create_directory(RecordPath(12)); }, false, "not a regular file"},
      {"a huge file", [this] { WriteFile(RecordPath(12), RecordOfSize(8 << 20)); }, false, "larger than"},
      {"no Data Path",
       [this] {
         WriteRecord(RecordPath(12));
         // A valid record is present, so the refusal comes from the missing value alone.
         store_.DeleteValue(Hive::LocalMachine, exchange::kIepgKey, exchange::kDataPathValue);
       },
       true, "no absolute folder"},
      {"a relative Data Path",
       [this] {
         WriteRecord(RecordPath(12));
         SetDataPath("iepg/");
       },
       true, "no absolute folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave a FIFO, a folder, another record or a changed Data Path behind, so each
    // case starts over.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetDataPath(folder_ + "/");
    c.make();
    // An ASSERT inside make only leaves the lambda, so a failed setup is caught here and ends the
    // test.
    if (HasFatalFailure()) return;
    editorRecords_.clear();
    platform::DebugCapture debug;
    EXPECT_EQ(Import(12, SaveUnchanged(), &service_), 0);
    EXPECT_TRUE(editorRecords_.empty());
    EXPECT_TRUE(service_.added.empty());
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(reloads_, 0);
    const std::vector<std::string> lines = debug.Lines();
    // Every case writes the read-failed line; the not-found line appears only where the row says
    // so.
    EXPECT_TRUE(HasLine(lines, kReadFailedLine));
    EXPECT_EQ(debug.Contains(kNotFoundLine), c.notFound);
    EXPECT_TRUE(debug.Contains(c.reason)) << ::testing::PrintToString(lines);
  }
}

TEST_F(IepgImportTest, TheMissingFileIsNamedWithItsPath) {
  platform::DebugCapture debug;
  // No record was written. The expected path has one separator between folder and file, although
  // the Data Path already ends in one.
  EXPECT_EQ(Import(12, SaveUnchanged(), &service_), 0);
  EXPECT_TRUE(HasLine(debug.Lines(), kNotFoundLine + RecordPath(12)));
}

TEST_F(IepgImportTest, AChannelTheScheduleCannotHoldEndsTheImport) {
  SetDevice("Box", 1, 0, 0);  // no minor channel: major * 10 + minor + 1000
  RecordText file;
  // By the formula above, 9900 gives 9900 * 10 + 0 + 1000 = 100000, which the import refuses with
  // a "longer than" line.
  file.majorChannel = "9900";
  WriteRecord(RecordPath(12), file);
  platform::DebugCapture debug;
  EXPECT_EQ(Import(12, SaveUnchanged(), &service_), 0);
  EXPECT_TRUE(editorRecords_.empty());
  EXPECT_TRUE(service_.added.empty());
  EXPECT_TRUE(debug.Contains("longer than"));
  // The record itself read fine, so the read-failed line is absent and the import stops before the
  // editor.
  EXPECT_FALSE(debug.Contains(kReadFailedLine));
}

}  // namespace
}  // namespace quorvane::scheduler::testing
