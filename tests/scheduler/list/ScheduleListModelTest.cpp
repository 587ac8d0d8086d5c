// The list window's rules on a service that keeps its records in memory,
// at Friday 31 January 2025, 09:07:03 in Berlin.

#include "scheduler/list/ScheduleListModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scheduler/schedule/ActiveRecording.h"
#include "tests/scheduler/list/InMemoryScheduleService.h"
#include "tests/scheduler/schedule/ScheduleFixture.h"

namespace quorvane::scheduler {
namespace {

using TESKTV::SCHEDULE::ScheduleProgram;
using TESKTV::SCHEDULE::testing::Local;

// Date part of every date text the model formats; the expectations show month and day without
// leading zeros, as "1/31/2025" and "2/1/2025", with the time after a space, with seconds in row
// and clock texts but not in the next label.
constexpr char kPattern[] = "%#m/%#d/%Y";

class ScheduleListModelTest : public TESKTV::SCHEDULE::testing::ScheduleFixture {
 protected:
  // Clock, texts, store and temporary folder come from ScheduleFixture; service_ is declared
  // before model_, so it is already built when its address is handed over, and every test starts
  // with the model connected.
  ScheduleListModelTest() : model_(clock_, texts_, store_, kPattern) { model_.SetService(&service_); }

  // A schedule as the editor would send it.
  void Add(const std::string& id, const std::string& name, int interval, std::int64_t start, int minutes,
           int status = 0, const std::string& major = "12", const std::string& minor = "") {
    // Timing takes the interval code, the start as a local time value and the length in minutes;
    // the tests use 0 for once, 1 for daily and 2 for weekly, as the expected icons and next times
    // bear out.
    ScheduleProgram program = NewProgram(id);
    program.SetDescription(name);
    program.SetTiming(interval, start, minutes);
    program.SetMajorCh(major);
    program.SetMinorCh(minor);
    program.SetRecordStatus(status);
    // Every schedule records into the fixture's temporary folder, where the recording check later
    // looks for a file named after the description, as "Show.ts" for "Show".
    program.SetRecPath(temp_.path());
    if (interval == 2) program.SetDayOfWeek(4, 1);  // Fridays
    wire::SCHEDULE_PROGRAM_BOX box{};
    // A failed ASSERT here returns only from Add, not from the test; the box is then not pushed
    // and the later row count checks fail instead.
    ASSERT_TRUE(program.ToBox(box).ok());
    // Boxes reach the model only through the service; nothing shows until the next ShowDatas.
    service_.boxes.push_back(box);
  }

  // Reads the name column of the rows in display order, so sorting and deleting can be checked by
  // name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ListRow& row : model_.rows()) names.push_back(row.texts[kNameColumn]);
    return names;
  }

  testing::InMemoryScheduleService service_;
  ScheduleListModel model_;
};

// With no schedules every question answers nothing and nothing can be updated or deleted, yet the
// clock text is still formatted from the fixture's clock with kPattern.
TEST_F(ScheduleListModelTest, AnEmptyListHasNoNextLabelAndNoUpdateOrDelete) {
  model_.ShowDatas();
  EXPECT_TRUE(model_.rows().empty());
  EXPECT_FALSE(model_.selected());
  EXPECT_FALSE(model_.UpdateAndDeleteEnabled());
  EXPECT_FALSE(model_.NextText());
  EXPECT_FALSE(model_.DeleteQuestion());
  EXPECT_EQ(model_.ClockText(), "1/31/2025 09:07:03");
}

TEST_F(ScheduleListModelTest, RowsShowTheirIconsTextsAndTooltips) {
  Add("SI_WEEKLY", "Weekly news", 2, Local(2025, 1, 31, 20, 0), 90, 0, "12", "3");
  Add("SI_FUTURE", "Film", 0, Local(2025, 2, 1, 21, 15), 125);
  Add("SI_PAST", "Missed", 0, Local(2025, 1, 30, 8, 0), 30);
  Add("SI_NOW", "Recording now", 0, Local(2025, 1, 31, 9, 0), 30, 1);
  Add("SI_DONE", "Recorded", 0, Local(2025, 1, 31, 6, 0), 30, 1);
  Add("SI_FAILED", "Broken", 1, Local(2025, 1, 31, 22, 0), 30, 2);
  model_.ShowDatas();
  ASSERT_EQ(model_.rows().size(), 6u);
  // Rows keep the order the service returned until a sort, and ShowDatas selects the first row.
  EXPECT_EQ(model_.selected(), 0);

  const struct {
    StatusIcon icon;
    const char* statusTip;
    bool valid;
  } expected[] = {
      {StatusIcon::kComingSerial2, "Series recording", true},
      {StatusIcon::kNone, "", true},
      {StatusIcon::kError1, "Failed", false},
      {StatusIcon::kComing2, "Recording", false},  // a one-time start in the past fails the check
      {StatusIcon::kBefore1, "Done", false},
      {StatusIcon::kError1, "Failed", true},
  };
  // Row by row: the weekly one is a series still to come; the future one-time has no status yet
  // and so no icon; the past one-time never recorded counts as failed; status 1 over a span
  // holding now shows as recording; status 1 over a span that has ended shows as done; status 2
  // fails, but the daily schedule stays valid because it repeats.
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(model_.rows()[row].icon, expected[row].icon) << row;
    EXPECT_EQ(model_.ToolTipText(row, kStatusColumn), expected[row].statusTip) << row;
    EXPECT_EQ(model_.rows()[row].valid, expected[row].valid) << row;
  }

  const ListRow& weekly = model_.rows()[0];
  EXPECT_EQ(weekly.texts[kStartColumn], "1/31/2025 20:00:00");
  // The total column is hours and minutes with no padding: 90 minutes give "1:30", 125 give "2:5".
  EXPECT_EQ(weekly.texts[kTotalColumn], "1:30");
  // The minor channel is appended after a dot only when it is set, so row 1 shows just "12".
  EXPECT_EQ(weekly.texts[kChannelColumn], "12.3");
  EXPECT_EQ(model_.rows()[1].texts[kTotalColumn], "2:5");
  EXPECT_EQ(model_.rows()[1].texts[kChannelColumn], "12");
  // The end shown is start plus length: 20:00 plus 90 minutes is 21:30.
  EXPECT_EQ(model_.ToolTipText(0, kStartColumn), "Recording end at : 1/31/2025 21:30:00");
  EXPECT_EQ(model_.ToolTipText(0, kNameColumn), "");

  // The selected row's colour wins over a failing row's.
  EXPECT_EQ(model_.RowTextColour(1), std::nullopt);
  // Row 2, the missed one-time schedule, is invalid and gets the invalid colour; row 1 is valid
  // and unselected and keeps the default.
  EXPECT_EQ(model_.RowTextColour(2), kInvalidRowText);
  model_.Select(2);
  EXPECT_EQ(model_.RowTextColour(2), kSelectedRowText);

  // The next recording: the earliest valid one still to come.
  EXPECT_EQ(model_.NextText(), "Next : 1/31/2025 20:00");

  // A schedule that went away answers no tooltip.
  service_.boxes.erase(service_.boxes.begin());
  // The row stays after its box is erased, but the status tooltip needs the service to still hold
  // the row's schedule, so it comes back empty.
  EXPECT_EQ(model_.ToolTipText(0, kStatusColumn), "");
}

TEST_F(ScheduleListModelTest, TheNextLabelShowsTheEarliestRecordingToCome) {
  Add("SI_LATE", "Late", 2, Local(2025, 2, 3, 0, 51), 30);      // weekly, Fridays: 7 February
  Add("SI_FILM", "Film", 0, Local(2025, 2, 1, 21, 15), 125);    // once, tomorrow evening
  Add("SI_MORNING", "Morning", 1, Local(2025, 2, 1, 7, 0), 60);  // daily: tomorrow 07:00
  model_.ShowDatas();
  // The daily start at 07:00 tomorrow is earlier than the film at 21:15 the same day and than the
  // weekly one on the next Friday; the label drops the seconds.
  EXPECT_EQ(model_.NextText(), "Next : 2/1/2025 07:00");
}

TEST_F(ScheduleListModelTest, StatusFollowsTheServiceOnEachTick) {
  Add("SI_A", "A", 0, Local(2025, 1, 31, 9, 30), 30);
  model_.ShowDatas();
  // At the fixture's time the 09:30 start is still ahead and the status is 0, so there is no icon.
  EXPECT_EQ(model_.rows()[0].icon, StatusIcon::kNone);
  // RefreshStatus reports whether any row changed; with nothing changed in the service it is
  // false.
  EXPECT_FALSE(model_.RefreshStatus());
  SetNow(Local(2025, 1, 31, 9, 31));
  service_.Find("SI_A")->nRecordStatus = 1;
  // Once the clock passes the start and the service reports status 1, the refresh picks up the
  // change and answers true.
  EXPECT_TRUE(model_.RefreshStatus());
  EXPECT_EQ(model_.rows()[0].icon, StatusIcon::kComing2);
}

TEST_F(ScheduleListModelTest, SortingReversesOnTheSameColumnAndIgnoresTheStatusColumn) {
  Add("SI_B", "Bravo", 0, Local(2025, 2, 3, 20, 0), 30);
  Add("SI_A", "Alpha", 0, Local(2025, 2, 4, 20, 0), 30);
  Add("SI_C", "Charlie", 0, Local(2025, 2, 2, 20, 0), 30);
  model_.ShowDatas();
  model_.Select(2);  // Charlie
  // The status column gives no sort, so the insertion order stays.
  model_.SortByColumn(kStatusColumn);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bravo", "Alpha", "Charlie"}));
  model_.SortByColumn(kNameColumn);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  EXPECT_EQ(model_.selected(), 2);  // the selection stays on its schedule
  model_.SortByColumn(kNameColumn);
  // A second sort on the same column reverses the order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));
  EXPECT_FALSE(model_.sortAscending());
  model_.SortByColumn(kStartColumn);  // a new column starts ascending
  EXPECT_TRUE(model_.sortAscending());
  // Charlie starts first and Alpha last, so ascending start order happens to match the descending
  // name order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));
}

TEST_F(ScheduleListModelTest, DeletingKeepsASelectionInTheList) {
  Add("SI_1", "One", 0, Local(2025, 2, 3, 20, 0), 30);
  Add("SI_2", "Two", 0, Local(2025, 2, 4, 20, 0), 30);
  Add("SI_3", "Three", 0, Local(2025, 2, 5, 20, 0), 30);
  model_.ShowDatas();
  model_.Select(2);
  const auto question = model_.DeleteQuestion();
  ASSERT_TRUE(question);
  // The caption is the fixed application name and the text quotes the selected schedule's name.
  EXPECT_EQ(question->caption, "Velmora Scheduler");
  EXPECT_EQ(question->text, "Delete a Shedule:\"Three\"");
  model_.DeleteSelected();
  EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two"}));
  // Deleting the last row moves the selection to the row before it; deleting any other row keeps
  // the index, which then points at the following schedule.
  EXPECT_EQ(model_.selected(), 1);  // the new last row
  model_.Select(0);
  model_.DeleteSelected();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Two"}));
  EXPECT_EQ(model_.selected(), 0);

  EXPECT_EQ(model_.DeleteAllQuestion().text, "Delete ALL ?");
  // DeleteAll leaves no row to select, which disables update and delete.
  model_.DeleteAll();
  EXPECT_TRUE(model_.rows().empty());
  EXPECT_FALSE(model_.UpdateAndDeleteEnabled());
}

TEST_F(ScheduleListModelTest, WithoutAConnectionNothingIsAsked) {
  Add("SI_1", "One", 0, Local(2025, 2, 3, 20, 0), 30);
  model_.ShowDatas();
  model_.SetService(nullptr);
  // Reset after the first ShowDatas so only what follows the disconnect is counted; the single box
  // still in the service shows that neither delete did anything.
  service_.calls = 0;
  model_.ShowDatas();
  model_.RefreshStatus();
  model_.DeleteSelected();
  model_.DeleteAll();
  EXPECT_EQ(model_.ToolTipText(0, kStatusColumn), "");
  EXPECT_EQ(service_.calls, 0);
  EXPECT_EQ(service_.boxes.size(), 1u);
}

TEST_F(ScheduleListModelTest, TheRecordingIsCheckedForItsFile) {
  Add("SI_OTHER", "Show", 0, Local(2025, 1, 31, 9, 0), 30, 0);
  // Both schedules share name and start and only SI_REC has status 1; activeItem 1 shows the
  // active program is matched to its own row, not to the first row with the same name and time.
  Add("SI_REC", "Show", 0, Local(2025, 1, 31, 9, 0), 30, 1);
  model_.ShowDatas();
  auto active = std::make_shared<const ScheduleProgram>(ScheduleProgram::FromBox(service_.boxes[1]));
  ASSERT_TRUE(model_.OnScheduleActive(active));
  EXPECT_EQ(model_.activeItem(), 1);
  // A null program is refused.
  EXPECT_FALSE(model_.OnScheduleActive(nullptr));

  // With the file there nothing changes.
  std::ofstream(temp_.File("Show.ts")) << "ts";
  model_.OnRecordingCheckTimer();
  EXPECT_EQ(service_.Find("SI_REC")->nRecordStatus, 1);
  EXPECT_EQ(model_.activeItem(), 1);

  std::filesystem::remove(temp_.File("Show.ts"));
  model_.OnRecordingCheckTimer();
  // Without the file the check marks the schedule failed (status 2) in the service and clears both
  // the active row and the active program.
  EXPECT_EQ(service_.Find("SI_REC")->nRecordStatus, 2);
  EXPECT_EQ(model_.activeItem(), -1);
  EXPECT_FALSE(model_.activeProgram());
}

TEST_F(ScheduleListModelTest, ColumnWidthsAndWindowPlacementAreRememberedPerUser) {
  // The start column's default is at least 170: 80 and 169 give 170, while 171 stays.
  EXPECT_EQ(ScheduleListModel::DefaultColumnWidth(kStartColumn, 80), 170);
  EXPECT_EQ(ScheduleListModel::DefaultColumnWidth(kStartColumn, 169), 170);
  EXPECT_EQ(ScheduleListModel::DefaultColumnWidth(kStartColumn, 171), 171);
  // The channel column's default is 80 for a small suggestion.
  EXPECT_EQ(ScheduleListModel::DefaultColumnWidth(kChannelColumn, 10), 80);
  EXPECT_EQ(model_.InitialColumnWidth(kNameColumn, 10), 200);
  // With nothing saved the window keeps the suggested position but takes 640 by 480 instead of the
  // suggested size.
  const WindowRect start = model_.InitialWindowRect({30, 40, 400, 245});
  EXPECT_EQ(start.left, 30);
  EXPECT_EQ(start.top, 40);
  EXPECT_EQ(start.width, 640);
  EXPECT_EQ(start.height, 480);

  // Five column widths, then the window rect; the fourth width, 300, is the name column's, and the
  // last, 0, the channel column's.
  model_.SaveWindowState({31, 150, 90, 300, 0}, {-20, 100, 700, 500});
  EXPECT_EQ(model_.InitialColumnWidth(kNameColumn, 10), 300);
  EXPECT_EQ(model_.InitialColumnWidth(kChannelColumn, 10), 80);  // 0 counts as not saved
  const WindowRect again = model_.InitialWindowRect({30, 40, 400, 245});
  EXPECT_EQ(again.left, -20);  // a window partly left of the screen stays there
  EXPECT_EQ(again.top, 100);
  EXPECT_EQ(again.width, 700);
  EXPECT_EQ(again.height, 500);
}

}  // namespace
}  // namespace quorvane::scheduler
