// Storing the edited schedule: add, update and import through the service,
// and the text of a refused add.

#include "scheduler/editor/ScheduleSubmit.h"

#include "EditorFixture.h"
#include "FakeScheduleService.h"

namespace quorvane::scheduler::testing {
namespace {

// Produces a program through the editor, so each submission starts from what Save hands over.
class ScheduleSubmitTest : public EditorFixture {
 protected:
  // A schedule as the editor hands it over after Save.
  TESKTV::SCHEDULE::ScheduleProgram Saved() {
    // With the recordings folder as the preference, the default schedule passes Save with only a
    // name.
    SetSavePathPreference(recordings_);
    ScheduleEditorModel model(context_);
    model.SetName("Match");
    EXPECT_TRUE(model.Save().saved);
    return model.program();
  }
};

// Add always makes exactly one call. nErr 0 reloads with no text, while 5, 6 and 7 keep the editor
// open with their warnings. 9 gives no text, and a call that does not get through neither reloads
// nor shows text.
TEST_F(ScheduleSubmitTest, AddAndItsRefusals) {
  struct Case {
    const char* name;
    std::int32_t nErr;
    bool notThrough;
    bool reload;
    const char* text;
  };
  const Case cases[] = {
      {"taken", 0, false, true, ""},
      {"conflict", 7, false, false, "This schedule setting conflicts with another existing schedule."},
      {"no day", 6, false, false, "Please select at least one day for recording schedule."},
      {"past", 5, false, false, "WARNING: The time setting is not valid! Please change the time setting."},
      {"unknown number: nothing shown", 9, false, false, ""},
      {"call did not get through", 0, true, false, ""},
  };
  const auto program = Saved();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeScheduleService service;
    service.nErr = c.nErr;
    service.notThrough = c.notThrough;
    const SubmitResult result = SubmitSchedule(&service, EditorPurpose::Add, program, {}, texts_);
    EXPECT_EQ(result.reload, c.reload);
    EXPECT_EQ(result.errorText, c.text);
    ASSERT_EQ(service.added.size(), 1u);
    EXPECT_TRUE(service.updated.empty());
    EXPECT_EQ(wire::GetText(service.added[0].description), "Match");
    EXPECT_EQ(wire::GetText(service.added[0].recpath), recordings_);
    // The default half-hour duration arrives as timelen 30.
    EXPECT_EQ(service.added[0].timelen, 30);
  }
}

// Update reloads even when nErr is 7 and never shows text; the record goes out with vUpdateFile
// set.
TEST_F(ScheduleSubmitTest, UpdateReloadsWhateverTheServiceSays) {
  const auto program = Saved();
  for (std::int32_t nErr : {0, 7}) {
    FakeScheduleService service;
    service.nErr = nErr;
    const SubmitResult result = SubmitSchedule(&service, EditorPurpose::Update, program, {}, texts_);
    EXPECT_TRUE(result.reload);
    EXPECT_EQ(result.errorText, "");
    ASSERT_EQ(service.updated.size(), 1u);
    EXPECT_TRUE(service.updated[0].vUpdateFile);
    EXPECT_TRUE(service.added.empty());
  }
}

// Import adds over the imported record: fields the conversion writes are replaced, while others
// such as recfile and the video formats survive.
TEST_F(ScheduleSubmitTest, ImportIsAddedOverTheImportedRecord) {
  wire::SCHEDULE_PROGRAM_BOX imported;
  wire::SetText(imported.recfile, "guide.ts");
  imported.lVideoInputFormat = 3;
  imported.lVideoOutputFormat = 5;
  FakeScheduleService service;
  const SubmitResult result = SubmitSchedule(&service, EditorPurpose::Import, Saved(), imported, texts_);
  EXPECT_TRUE(result.reload);
  ASSERT_EQ(service.added.size(), 1u);
  // What the conversion does not write keeps the imported values.
  EXPECT_EQ(wire::GetText(service.added[0].recfile), "guide.ts");
  EXPECT_EQ(service.added[0].lVideoInputFormat, 3);
  EXPECT_EQ(service.added[0].lVideoOutputFormat, 5);
  EXPECT_EQ(wire::GetText(service.added[0].description), "Match");
}

// A null service makes no call and gives neither a reload nor text, whatever the purpose.
TEST_F(ScheduleSubmitTest, WithoutAConnectionNothingIsCalled) {
  for (EditorPurpose purpose : {EditorPurpose::Add, EditorPurpose::Update, EditorPurpose::Import}) {
    const SubmitResult result = SubmitSchedule(nullptr, purpose, Saved(), {}, texts_);
    EXPECT_FALSE(result.reload);
    EXPECT_EQ(result.errorText, "");
  }
}

// The conflict text for nErr 7 is looked up as WARN_ERROR_ID_6 in the language table, not taken
// from a fixed English string.
TEST_F(ScheduleSubmitTest, RefusalTextsInTheUsersLanguage) {
  ASSERT_TRUE(UseLanguage("rcger"));
  FakeScheduleService service;
  service.nErr = 7;
  const SubmitResult result = SubmitSchedule(&service, EditorPurpose::Add, Saved(), {}, texts_);
  EXPECT_EQ(result.errorText, texts_.Text("WARN", "WARN_ERROR_ID_6"));
  EXPECT_NE(result.errorText, "This schedule setting conflicts with another existing schedule.");
}

}  // namespace
}  // namespace quorvane::scheduler::testing
