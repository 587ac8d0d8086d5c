// The schedule editor's model: what a new and an existing schedule show,
// how the device shapes the channel fields, Save's checks in their order
// with the field to focus, what Save writes, the source defaults and the
// bit-rate dialog's derivations, and Cancel's question.

#include "scheduler/editor/ScheduleEditorModel.h"

#include <filesystem>
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "scheduler/schedule/ScheduleTime.h"

namespace quorvane::scheduler::testing {
namespace {

namespace fs = std::filesystem;
using TESKTV::SCHEDULE::ScheduleProgram;

// Builds models from the shared context, either fresh or over a wire record, and reads back the
// two preferences Save writes under the schedule-monitor key.
class ScheduleEditorModelTest : public EditorFixture {
 protected:
  // A weekly S-Video schedule as the service would hand it over.
  wire::SCHEDULE_PROGRAM_BOX WeeklyRecord() const {
    wire::SCHEDULE_PROGRAM_BOX box;
    wire::SetText(box.ID, "SI_20000101202501");
    wire::SetText(box.description, "Evening News");
    box.enable = 1;
    box.eAction = 1;
    box.insource = kSourceSVideo;
    wire::SetText(box.szMajorCh, "12");
    wire::SetText(box.szMinorCh, "3");
    // Interval 2 together with day flags is what the model reads as a recurring schedule; Save
    // writes 0 for a one-time one.
    box.interval = 2;
    box.dayOfWeeks[0] = 1;  // Monday
    box.dayOfWeeks[4] = 1;  // Friday
    // dtime and startdtime are equal, and timelen 90 minutes reads back as a duration of 1:30.
    box.dtime = {2025, 2, 3, 20, 0, 0};
    box.startdtime = box.dtime;
    box.timelen = 90;
    wire::SetText(box.recpath, recordings_);
    box.splitfile = 1;
    // A split size of 650 selects the kSplitCd choice when the model reads the record.
    box.splitsize = 650;
    // bIsCbr 0 with non-zero rates means the record carries its own bit rates, which the model
    // keeps instead of the source defaults.
    box.bIsCbr = 0;
    box.lVideoAverageBitRate = 5500;
    box.lVideoMaxBitRate = 6000;
    box.lVideoMinBitRate = 3000;
    box.lAudioBitRate = 8;
    return box;
  }

  // nullopt means the value is absent, which is how the refused-Save cases show that nothing was
  // written.
  std::optional<std::uint32_t> InputSourcePreference() const {
    return store_.ReadDword(Hive::CurrentUser, kScheduleMonitorKey, kDefaultInputSource);
  }
  std::optional<std::string> SavePathPreference() const {
    return store_.ReadString(Hive::CurrentUser, kScheduleMonitorKey, kDefaultSavePath);
  }
};

TEST_F(ScheduleEditorModelTest, NewScheduleStartsWithTheDefaults) {
  ScheduleEditorModel model(context_);
  // Now is 2025-01-31 09:07:03.
  EXPECT_EQ(model.program().GetID(), "250131090703");
  EXPECT_EQ(model.name(), "250131090703");
  // The start is now plus five minutes (09:07:03 becomes 09:12:03), with the seconds carried over.
  // The default half-hour duration then puts the end at 09:42:03.
  EXPECT_EQ(model.times().startFields(), (wire::Date_Time{2025, 1, 31, 9, 12, 3}));
  EXPECT_EQ(model.times().duration(), (ClockTime{0, 30}));
  EXPECT_EQ(model.times().endFields(), (wire::Date_Time{2025, 1, 31, 9, 42, 3}));
  EXPECT_TRUE(model.recurrence().once());
  EXPECT_TRUE(model.recurrence().dateEnabled());
  // afterRecordIndex is an index into kAfterRecordEntries, checked here by the entry's key and
  // elsewhere by its value.
  EXPECT_EQ(kAfterRecordEntries[static_cast<std::size_t>(model.afterRecordIndex())].key, "LAB_EXIT_APPLICATION");
  EXPECT_FALSE(model.split().ticked());
  EXPECT_EQ(model.split().choice(), kSplitDvd);
  // No preference: Composite, and its default bit rates.
  EXPECT_EQ(model.selectedSource(), kSourceComposite);
  EXPECT_EQ(model.quality(), (QualityValues{1, 8000, 10000, 4800, 64}));
  // No device: five digits, zero-padded; the minor channel shown with "1".
  EXPECT_EQ(model.majorLength(), 5u);
  // The default major channel 4 is padded with zeros to the field length.
  EXPECT_EQ(model.majorChannel(), "00004");
  EXPECT_TRUE(model.showMinor());
  EXPECT_EQ(model.minorChannel(), "1");
  // No folder preference: the documents folder, made for the purpose.
  EXPECT_EQ(model.folder(), documents_);
  EXPECT_EQ(model.saveToFolder(), documents_);
  EXPECT_TRUE(fs::is_directory(documents_));
  ASSERT_TRUE(model.diskRow().has_value());
  // The disk row comes from one query on the chosen folder; the fake records which folder it was
  // asked about.
  EXPECT_EQ(disks_.lastFolder, documents_);
  EXPECT_EQ(model.diskRow()->disk, "/srv");
  EXPECT_FALSE(model.expanded());
}

TEST_F(ScheduleEditorModelTest, ExistingScheduleShowsItsValues) {
  // Every field shown is read from the record, not from defaults or preferences.
  ScheduleEditorModel model(context_, WeeklyRecord());
  EXPECT_EQ(model.name(), "Evening News");
  EXPECT_EQ(model.selectedSource(), kSourceSVideo);
  EXPECT_EQ(kAfterRecordEntries[static_cast<std::size_t>(model.afterRecordIndex())].value, 1);
  EXPECT_EQ(model.majorChannel(), "12");
  EXPECT_EQ(model.minorChannel(), "3");
  EXPECT_FALSE(model.recurrence().once());
  // A weekly record disables the date field. Day indices follow dayOfWeeks, so 0 is Monday and 4
  // is Friday.
  EXPECT_FALSE(model.recurrence().dateEnabled());
  EXPECT_TRUE(model.recurrence().day(0));
  EXPECT_TRUE(model.recurrence().day(4));
  EXPECT_FALSE(model.recurrence().day(6));
  EXPECT_EQ(model.times().startFields(), (wire::Date_Time{2025, 2, 3, 20, 0, 0}));
  EXPECT_EQ(model.times().duration(), (ClockTime{1, 30}));
  EXPECT_EQ(model.folder(), recordings_);
  EXPECT_TRUE(model.split().ticked());
  EXPECT_EQ(model.split().choice(), kSplitCd);
  // A schedule with a bit rate keeps it.
  EXPECT_EQ(model.quality(), (QualityValues{0, 5500, 6000, 3000, 8}));
}

// The source is the record's insource when that is a listed entry. When insource is 0, the
// preference decides: 0 or an unlisted value lands on Composite, the first entry. An unlisted
// insource such as 7 also lands on the first entry. eAction values 2 and 5 both land on the entry
// with value 4. Quality takes the chosen source's video defaults and the record's audio rate of 0.
TEST_F(ScheduleEditorModelTest, SourceAndActionFallBackWhenNoEntryMatches) {
  struct Case {
    const char* name;
    int insource;
    std::optional<std::uint32_t> preference;
    int eAction;
    int source;  // selected
    int afterValue;
    QualityValues quality;  // with no bit rate in the record
  };
  const Case cases[] = {
      {"record's own YPbPr", kSourceYPbPr, 2, 3, kSourceYPbPr, 3, {1, 15000, 20000, 9000, 0}},
      {"preference S-Video", 0, 2, 0, kSourceSVideo, 0, {1, 8000, 10000, 4800, 0}},
      {"preference 0 means Composite", 0, 0, 4, kSourceComposite, 4, {1, 8000, 10000, 4800, 0}},
      {"unknown preference: first entry", 0, 3, 5, kSourceComposite, 4, {1, 8000, 10000, 4800, 0}},
      {"unknown source: first entry", 7, std::nullopt, 2, kSourceComposite, 4, {1, 8000, 10000, 4800, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)store_.DeleteValue(Hive::CurrentUser, kScheduleMonitorKey, kDefaultInputSource);
    // The delete above runs first, so a case without a preference really has none and no earlier
    // case's value leaks in.
    if (c.preference) {
      ASSERT_TRUE(store_.WriteDword(Hive::CurrentUser, kScheduleMonitorKey, kDefaultInputSource, *c.preference));
    }
    wire::SCHEDULE_PROGRAM_BOX box = WeeklyRecord();
    box.insource = c.insource;
    box.eAction = c.eAction;
    // All rates at zero leave the record without a bit rate, so quality must come from the source.
    box.bIsCbr = 1;
    box.lVideoAverageBitRate = 0;
    box.lVideoMaxBitRate = 0;
    box.lVideoMinBitRate = 0;
    box.lAudioBitRate = 0;
    ScheduleEditorModel model(context_, box);
    EXPECT_EQ(model.selectedSource(), c.source);
    EXPECT_EQ(kAfterRecordEntries[static_cast<std::size_t>(model.afterRecordIndex())].value, c.afterValue);
    EXPECT_EQ(model.quality(), c.quality);
  }
}

// Digital sets the major length (0 gives 2 digits, 1 gives 3, 2 gives 4). inputType 1 drops the
// zero padding of the default channel 4. displayMode 0 hides the minor field and empties it. The
// minor length is 3 in every case.
TEST_F(ScheduleEditorModelTest, TheDeviceShapesTheChannelFields) {
  struct Case {
    const char* name;
    int digital, displayMode, inputType;
    std::size_t majorLength;
    bool showMinor;
    const char* major;
    const char* minor;
  };
  const Case cases[] = {
      {"four digits", 2, 1, 0, 4, true, "0004", "1"},
      {"two digits", 0, 1, 0, 2, true, "04", "1"},
      {"three digits", 1, 1, 0, 3, true, "004", "1"},
      {"OK after digits: plain", 2, 1, 1, 4, true, "4", "1"},
      {"no decimal: no minor", 1, 0, 0, 3, false, "004", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the device name, so each case writes its own device key and selects
    // it.
    SetDevice(c.name, c.digital, c.displayMode, c.inputType);
    ScheduleEditorModel model(context_);
    EXPECT_EQ(model.majorLength(), c.majorLength);
    EXPECT_EQ(model.minorLength(), 3u);
    EXPECT_EQ(model.showMinor(), c.showMinor);
    EXPECT_EQ(model.majorChannel(), c.major);
    EXPECT_EQ(model.minorChannel(), c.minor);
  }
}

// Each case edits a fresh model and calls Save once. Together the cases fix the order of the
// checks: name, major channel, minor channel, folder. A refusal names the first field at fault and
// uses an Exclamation icon, except for a folder that takes no files.
TEST_F(ScheduleEditorModelTest, SaveChecksInOrderAndNamesTheFieldAtFault) {
  fs::create_directories(temp_.File("nested"));
  // Appends segments of 61 units until the path passes 255 units, then creates it, so only its
  // length can fail.
  std::string longFolder = recordings_;
  while (longFolder.size() <= 255) longFolder += "/" + std::string(60, 'f');
  fs::create_directories(longFolder);
  const std::string caption = "Velmora Scheduler";

  // An absent text means Save must succeed; an absent focus means no field is named.
  struct Case {
    const char* name;
    std::function<void(ScheduleEditorModel&)> input;
    std::optional<std::string> text;  // nothing: saved
    std::optional<EditorField> focus;
    MessageIcon icon;
  };
  const Case cases[] = {
      {"all fine", [](ScheduleEditorModel&) {}, std::nullopt, std::nullopt, MessageIcon::None},
      {"empty name", [](ScheduleEditorModel& m) { m.SetName(""); }, "Program name cannot be empty",
       EditorField::Name, MessageIcon::Exclamation},
      {"empty name before a bad channel",
       [](ScheduleEditorModel& m) {
         m.SetName("");
         m.SetMajorChannel("12a");
         m.SetFolderText("");
       },
       "Program name cannot be empty", EditorField::Name, MessageIcon::Exclamation},
      {"12a", [](ScheduleEditorModel& m) { m.SetMajorChannel("12a"); }, "Please enter a number",
       EditorField::MajorChannel, MessageIcon::Exclamation},
      {"negative channel", [](ScheduleEditorModel& m) { m.SetMajorChannel("-5"); }, "Please enter a number",
       EditorField::MajorChannel, MessageIcon::Exclamation},
      {"channel 0", [](ScheduleEditorModel& m) { m.SetMajorChannel("0"); }, "Channel number cannot be empty",
       EditorField::MajorChannel, MessageIcon::Exclamation},
      {"channel 000", [](ScheduleEditorModel& m) { m.SetMajorChannel("000"); }, "Channel number cannot be empty",
       EditorField::MajorChannel, MessageIcon::Exclamation},
      {"empty channel", [](ScheduleEditorModel& m) { m.SetMajorChannel(""); }, "Channel number cannot be empty",
       EditorField::MajorChannel, MessageIcon::Exclamation},
      {"bad minor", [](ScheduleEditorModel& m) { m.SetMinorChannel("1x"); }, "Please enter a number",
       EditorField::MinorChannel, MessageIcon::Exclamation},
      {"bad minor before an empty folder",
       [](ScheduleEditorModel& m) {
         m.SetMinorChannel(" 1");
         m.SetFolderText("");
       },
       "Please enter a number", EditorField::MinorChannel, MessageIcon::Exclamation},
      {"empty minor passes", [](ScheduleEditorModel& m) { m.SetMinorChannel(""); }, std::nullopt, std::nullopt,
       MessageIcon::None},
      {"empty folder", [](ScheduleEditorModel& m) { m.SetFolderText(""); }, "Saving folder cannot be empty",
       EditorField::Folder, MessageIcon::Exclamation},
      {"missing folder", [this](ScheduleEditorModel& m) { m.SetFolderText(temp_.File("gone")); },
       "Specified folder is not exist: " + temp_.File("gone"), EditorField::Folder, MessageIcon::Exclamation},
      {"relative folder", [](ScheduleEditorModel& m) { m.SetFolderText("Videos"); },
       "Specified folder is not exist: Videos", EditorField::Folder, MessageIcon::Exclamation},
      // A plain box, and the focus stays where it is.
      {"folder that takes no files", [](ScheduleEditorModel& m) { m.SetFolderText("/proc"); },
       "The path setting is not vaild! You'll need to prodive administrator permission to save to this folder.",
       std::nullopt, MessageIcon::None},
      {"name of 255 units", [](ScheduleEditorModel& m) { m.SetName(std::string(255, 'n')); }, std::nullopt,
       std::nullopt, MessageIcon::None},
      {"name of 256 units", [](ScheduleEditorModel& m) { m.SetName(std::string(256, 'n')); },
       "The text is too long: at most 255 characters are allowed.", EditorField::Name, MessageIcon::Exclamation},
      // Counted in UTF-16 units: 128 characters outside the BMP are 256.
      {"name of 128 emoji", [](ScheduleEditorModel& m) {
         std::string name;
         for (int i = 0; i < 128; ++i) name += "\xF0\x9F\x93\xBA";
         m.SetName(name);
       },
       "The text is too long: at most 255 characters are allowed.", EditorField::Name, MessageIcon::Exclamation},
      {"folder too long", [&longFolder](ScheduleEditorModel& m) { m.SetFolderText(longFolder); },
       "The text is too long: at most 255 characters are allowed.", EditorField::Folder, MessageIcon::Exclamation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recordings folder as the saved folder lets the untouched fields pass. The source
    // preference is removed so that each case shows whether Save wrote it.
    SetSavePathPreference(recordings_);
    (void)store_.DeleteValue(Hive::CurrentUser, kScheduleMonitorKey, kDefaultInputSource);
    ScheduleEditorModel model(context_);
    // Copied before the edits: the setters used here leave the program alone, and only an accepted
    // Save changes it.
    const ScheduleProgram before = model.program();
    c.input(model);
    const SaveResult result = model.Save();
    // Saved exactly when the case expects no message.
    EXPECT_EQ(result.saved, !c.text.has_value());
    EXPECT_EQ(result.focus, c.focus);
    if (!c.text) {
      EXPECT_FALSE(result.message.has_value());
      // An accepted Save writes the input-source preference, with value 1 for the untouched
      // default source.
      EXPECT_EQ(InputSourcePreference(), std::optional<std::uint32_t>(1));
      continue;
    }
    ASSERT_TRUE(result.message.has_value());
    EXPECT_EQ(result.message->text, *c.text);
    EXPECT_EQ(result.message->caption, caption);
    EXPECT_EQ(result.message->icon, c.icon);
    // A refused Save changes neither the schedule nor the preferences.
    EXPECT_EQ(model.program(), before);
    EXPECT_EQ(InputSourcePreference(), std::nullopt);
  }
  // No file named test.test may remain anywhere under the recordings folder after all the Saves.
  for (const auto& entry : fs::recursive_directory_iterator(recordings_)) {
    EXPECT_NE(entry.path().filename(), "test.test") << entry.path();
  }
}

// With displayMode 0 the minor field is hidden, so an invalid minor passes Save, and the record's
// minor "9" is written back empty.
TEST_F(ScheduleEditorModelTest, HiddenMinorChannelIsNeitherCheckedNorWritten) {
  SetDevice("Box", 1, 0, 0);
  wire::SCHEDULE_PROGRAM_BOX box = WeeklyRecord();
  wire::SetText(box.szMinorCh, "9");
  ScheduleEditorModel model(context_, box);
  model.SetMinorChannel("x");
  const SaveResult result = model.Save();
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(model.program().GetMinorCh(), "");
}

// Sets each editable field through the model's setters, then checks what one Save writes into the
// program and into both preferences.
TEST_F(ScheduleEditorModelTest, SaveWritesEveryFieldAndThePreferences) {
  const std::string folder = temp_.File("tv");
  fs::create_directories(folder);
  ScheduleEditorModel model(context_);
  model.ChooseSource(2);  // YPbPr
  model.ChooseAfterRecord(3);  // Shutdown
  model.SetName("Late Film");
  model.SetMajorChannel("123");
  model.SetMinorChannel("4");
  // Ticking days makes the schedule recurring, which Save writes as interval 2.
  model.ClickDay(0);  // Monday
  model.ClickDay(5);  // Saturday
  // Only the hour and minute change; the default start's seconds (3) stay, giving 22:30:03.
  model.SetStartTime({22, 30});
  // 2 hours 15 minutes is written as timelen 135.
  model.SetDuration({2, 15});
  model.SetSplitTicked(true);
  model.ChooseSplit(kSplitCustom);
  model.SetSplitSizeText("1500");
  // The folder exists, so the folder checks pass.
  model.ChooseFolder(folder);

  const SaveResult result = model.Save();
  ASSERT_TRUE(result.saved);
  const ScheduleProgram& p = model.program();
  EXPECT_EQ(p.GetInSource(), kSourceYPbPr);
  EXPECT_EQ(p.GetEAction(), 3);
  EXPECT_EQ(p.GetDescription(), "Late Film");
  EXPECT_EQ(p.GetMajorCh(), "123");
  EXPECT_EQ(p.GetMinorCh(), "4");
  EXPECT_EQ(p.GetInterval(), 2);
  const int expectedDays[7] = {1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.GetDayOfWeek(i), expectedDays[i]) << i;
  EXPECT_EQ(p.GetStart(), Local(2025, 1, 31, 22, 30, 3));
  EXPECT_EQ(p.GetRecordStart(), p.GetStart());
  EXPECT_EQ(p.GetTimeLen(), 135);
  EXPECT_EQ(p.GetSplitFile(), 1);
  EXPECT_EQ(p.GetSplitSize(), 1500);
  EXPECT_EQ(p.GetRecPath(), folder);
  EXPECT_EQ(p.GetQuality().lVideoAverageBitRate, 15000);
  EXPECT_EQ(InputSourcePreference(), std::optional<std::uint32_t>(kSourceYPbPr));
  EXPECT_EQ(SavePathPreference(), std::optional<std::string>(folder));
  // Save leaves no file behind in the chosen folder.
  EXPECT_TRUE(fs::is_empty(folder));
  // What the service gets fits the record.
  EXPECT_TRUE(p.OverlongFields().empty());
}

// Switching a weekly record to once writes interval 0 and the new date with the record's 20:00
// start. The same 90 minutes and the record's own ID are kept.
TEST_F(ScheduleEditorModelTest, OnceSaveKeepsTheDayFlagsAndWritesOnce) {
  ScheduleEditorModel model(context_, WeeklyRecord());
  model.ClickOnce();
  model.SetDate(2025, 3, 1);
  ASSERT_TRUE(model.Save().saved);
  EXPECT_EQ(model.program().GetInterval(), 0);
  EXPECT_EQ(model.program().GetStart(), Local(2025, 3, 1, 20, 0));
  EXPECT_EQ(model.program().GetTimeLen(), 90);
  // "Once" leaves the day flags to the service's check.
  EXPECT_EQ(model.program().GetDayOfWeek(0), 1);
  EXPECT_EQ(model.program().GetDayOfWeek(4), 1);
  EXPECT_EQ(model.program().GetID(), "SI_20000101202501");
}

TEST_F(ScheduleEditorModelTest, SourceDefaultsAndTheBitRateDialogsDerivations) {
  // Free space is 3600 MB (3600 shifted left by 20 bits), and the row shows hours:minutes at the
  // average video rate. For example, 15000 kbit/s is 1.875 MB/s, which gives 1920 s, shown as
  // "0:32". 9000 gives 3200 s ("0:53") and 5000 gives 5760 s ("1:36"). The audio rate never moves
  // the row.
  disks_.answer = {"/srv", 3600ull << 20};
  ScheduleEditorModel model(context_);
  EXPECT_EQ(model.diskRow()->available, "1:0");  // 8000 kbit/s: 1 MB/s

  // Steps run in order on one model, each starting from the quality the previous step left.
  struct Step {
    const char* name;
    std::function<void(ScheduleEditorModel&)> action;
    QualityValues quality;
    const char* available;
  };
  const Step steps[] = {
      {"YPbPr defaults", [](ScheduleEditorModel& m) { m.ChooseSource(2); }, {1, 15000, 20000, 9000, 64}, "0:32"},
      {"dialog OK at 8000 with YPbPr",
       [](ScheduleEditorModel& m) {
         QualityValues q = m.quality();
         q.lVideoAverageBitRate = 8000;
         // OK with a new average derives the other rates from it. With YPbPr, 8000 gives a maximum
         // of 11200 and a minimum of 6000. With Composite, 9000 gives 10000 and 5400, and the
         // audio rate typed in the dialog is kept.
         m.QualityDialogClosed(q, true);
       },
       {1, 8000, 11200, 6000, 64}, "1:0"},
      {"Composite defaults", [](ScheduleEditorModel& m) { m.ChooseSource(0); }, {1, 8000, 10000, 4800, 64}, "1:0"},
      {"dialog OK at 9000 with Composite",
       [](ScheduleEditorModel& m) {
         QualityValues q = m.quality();
         q.lVideoAverageBitRate = 9000;
         q.lAudioBitRate = 256;
         m.QualityDialogClosed(q, true);
       },
       {1, 9000, 10000, 5400, 256}, "0:53"},
      // Cancelled after a mode change: its writes stay, nothing is derived.
      {"dialog cancelled after a mode change",
       [](ScheduleEditorModel& m) { m.QualityDialogClosed({0, 5000, 6000, 3000, 256}, false); },
       {0, 5000, 6000, 3000, 256}, "1:36"},
      {"out of the list: nothing", [](ScheduleEditorModel& m) { m.ChooseSource(3); }, {0, 5000, 6000, 3000, 256},
       "1:36"},
  };
  // Each step also checks the program, since quality reaches it without a Save. Index 3 lies past
  // the listed sources and changes nothing.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.action(model);
    EXPECT_EQ(model.quality(), s.quality);
    EXPECT_EQ(model.program().GetQuality().lVideoAverageBitRate, s.quality.lVideoAverageBitRate);
    EXPECT_EQ(model.diskRow()->available, s.available);
  }
}

// Typing changes only the folder text; the save-to line and the disk query follow ChooseFolder
// alone.
TEST_F(ScheduleEditorModelTest, TypingAFolderChangesNeitherTheSaveToLineNorTheDiskRow) {
  SetSavePathPreference(recordings_);
  ScheduleEditorModel model(context_);
  // Query count before typing, to show that typing makes no query.
  const int queries = disks_.queries;
  model.SetFolderText("/elsewhere");
  EXPECT_EQ(model.folder(), "/elsewhere");
  EXPECT_EQ(model.saveToFolder(), recordings_);
  EXPECT_EQ(disks_.queries, queries);
  model.ChooseFolder("/chosen");
  EXPECT_EQ(model.folder(), "/chosen");
  EXPECT_EQ(model.saveToFolder(), "/chosen");
  EXPECT_EQ(disks_.lastFolder, "/chosen");
  // Choosing nothing leaves the last row.
  disks_.answer = {"/other", std::nullopt};
  model.ChooseFolder("");
  EXPECT_EQ(model.diskRow()->disk, "/srv");
}

TEST_F(ScheduleEditorModelTest, AdvancedToggles) {
  ScheduleEditorModel model(context_);
  EXPECT_FALSE(model.expanded());
  model.ToggleAdvanced();
  EXPECT_TRUE(model.expanded());
  model.ToggleAdvanced();
  EXPECT_FALSE(model.expanded());
}

// For each language, the question and the empty-name warning are compared with the loaded table,
// and only English also has fixed strings. The question joins the abort text and the exit text
// with a space, under the product-name caption, which falls back to its key.
TEST_F(ScheduleEditorModelTest, CancelQuestionAndMessagesInTheUsersLanguage) {
  struct Case {
    const char* code;
    const char* question;
    const char* emptyName;
  };
  const Case cases[] = {
      {"rcenu", "The Schedule is not finish yet! Exit the program now?", "Program name cannot be empty"},
      {"rcger", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Written before the model is built, so the model is made with this language in effect.
    ASSERT_TRUE(UseLanguage(c.code));
    ScheduleEditorModel model(context_);
    const EditorMessage question = model.CancelQuestion();
    EXPECT_EQ(question.caption, texts_.LookupOrKey("INFO", "INFO_PRODUCT_NAME"));
    EXPECT_EQ(question.text, texts_.Text("MSG", "MSG_ABORT_SCHEDULE_MODIFICATION") + " " +
                                 texts_.Text("MSG", "MSG_ASK_EXIT_PROGRAM"));
    if (c.question != nullptr) {
      EXPECT_EQ(question.text, c.question);
    }
    model.SetName("");
    const SaveResult result = model.Save();
    ASSERT_TRUE(result.message.has_value());
    EXPECT_EQ(result.message->text, texts_.Text("WARN", "WARN_SCHEDULE_PROGRAM_NAME_EMPTY"));
    if (c.emptyName != nullptr) {
      EXPECT_EQ(result.message->text, c.emptyName);
    }
  }
  // The translation is really used.
  ASSERT_TRUE(UseLanguage("rcger"));
  EXPECT_NE(texts_.Text("WARN", "WARN_SCHEDULE_PROGRAM_NAME_EMPTY"), "Program name cannot be empty");
}

// LocalStamp is two digits each of year, month, day, hour, minute and second, taken from the
// clock's local time.
TEST_F(ScheduleEditorModelTest, LocalStampIsTwelveDigits) {
  EXPECT_EQ(LocalStamp(clock_), "250131090703");
  clock_.SetWall(WallAt(Local(2031, 12, 9, 23, 59, 58)));
  EXPECT_EQ(LocalStamp(clock_), "311209235958");
}

}  // namespace
}  // namespace quorvane::scheduler::testing
