// The store never loses what it holds: a file the loader refuses, and the
// nodes it leaves out, are kept under a dated name before anything new is
// written; and no change is kept that would make a file the loader refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "service/monitor/ScheduleErrors.h"
#include "service/monitor/ScheduleMonitor.h"
#include "service/schedule/ScheduleFile.h"
#include "tests/service/monitor/MonitorTestSupport.h"

namespace TESKTV::SCHEDULE {
namespace {

namespace fs = std::filesystem;
namespace platform = quorvane::platform;
using testing::Local;
using testing::MakeSchedule;
using testing::ReadFile;
using testing::WallAt;
using testing::WriteFile;

class ScheduleStoreKeepTest : public ::testing::Test, private testing::BerlinTimePinned {
 protected:
  ScheduleStoreKeepTest() : clock_(WallAt(Local(2026, 6, 1, 12, 0, 0))), folder_(clock_), window_(clock_) {}

  std::unique_ptr<ScheduleMonitor> Open() {
    MonitorOptions options;
    options.clock = &clock_;
    options.log = &folder_.log();
    return std::make_unique<ScheduleMonitor>(window_, folder_.ScheduleFile(), options);
  }

  // The copies kept beside the schedule file.
  std::vector<std::string> Kept() const {
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(fs::path(folder_.ScheduleFile()).parent_path())) {
      if (entry.path().filename().string().find(".refused-") != std::string::npos) kept.push_back(entry.path());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
  }

  ScheduleProgram Daily(const std::string& id, int hour) {
    return MakeSchedule(id, DAILY, Local(2026, 6, 2, hour, 0), 30);
  }

  platform::SimulatedClock clock_;
  testing::ServiceFolder folder_;
  testing::RecordingWindow window_;
};

TEST_F(ScheduleStoreKeepTest, ARefusedFileIsKeptBeforeTheNextAddWritesANewOne) {
  const std::vector<std::string> refusedFiles = {
      "<schedules><schedule id=\"A\"></schedules>",  // malformed
      "<?xml version=\"1.0\"?><other/>",             // another document
  };
  for (const std::string& text : refusedFiles) {
    for (const std::string& kept : Kept()) fs::remove(kept);
    WriteFile(folder_.ScheduleFile(), text);
    auto monitor = Open();
    EXPECT_TRUE(monitor->List().empty());
    ScheduleProgram added = Daily("SI_new", 20);
    EXPECT_EQ(monitor->AddSchedule(&added), "");
    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u) << text;
    EXPECT_EQ(ReadFile(kept[0]), text);
    EXPECT_NE(kept[0].find(".refused-20260601-120000"), std::string::npos) << kept[0];
    EXPECT_TRUE(folder_.Logged("[Wakeward][ScheduleMonitor][LoadSchedules] refused file kept as " + kept[0]));
    const auto stored = ScheduleFile(folder_.ScheduleFile()).Load();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->records.size(), 1u);
  }
}

TEST_F(ScheduleStoreKeepTest, NodesLeftOutAtLoadSurviveInTheKeptCopy) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<schedules>"
      "<schedule id=\"SI_good\"><enable>1</enable><datetime><year>2026</year><month>6</month><date>2</date>"
      "<hour>20</hour><minute>0</minute><length>30</length><interval>1</interval></datetime></schedule>"
      "<schedule id=\"SI_impossible\"><datetime><year>2026</year><month>2</month><date>31</date><hour>8</hour>"
      "<minute>0</minute></datetime></schedule></schedules>\n";
  WriteFile(folder_.ScheduleFile(), text);
  {
    auto monitor = Open();
    ASSERT_EQ(monitor->List().size(), 1u);
  }
  const auto kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0]), text);
  // The schedule file holds what was read, and reading it again keeps nothing more.
  const auto stored = ScheduleFile(folder_.ScheduleFile()).Load();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->records.size(), 1u);
  EXPECT_TRUE(stored->refused.empty());
  (void)Open();
  EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(ScheduleStoreKeepTest, AChangeTheFileCouldNotHoldIsRefusedAndChangesNothing) {
  // Records of one size, then one whose description fills the file to
  // within a few bytes of what the loader reads.
  const auto record = [this](int number, std::string description) {
    char id[16];
    std::snprintf(id, sizeof id, "SI_%05d", number);
    ScheduleProgram made = Daily(id, 0);
    made.SetDevice(std::string("Box ") + (id + 3), 0, 1);  // no two conflict
    made.SetDescription(std::move(description));
    return made;
  };
  const auto bytesOf = [](const std::vector<ScheduleProgram>& list) {
    std::vector<const ScheduleProgram*> pointers;
    for (const ScheduleProgram& one : list) pointers.push_back(&one);
    return ScheduleFile::Format(pointers)->size();
  };
  const std::size_t each = bytesOf({record(0, "")}) - bytesOf({});
  std::vector<ScheduleProgram> records;
  // A record in a long list takes a little less than one alone.
  for (std::size_t i = 0; i < kMaxScheduleFileBytes / each * 21 / 20; ++i) {
    records.push_back(record(static_cast<int>(i), ""));
  }
  records.push_back(record(99999, ""));
  for (std::size_t bytes = bytesOf(records); bytes > kMaxScheduleFileBytes; bytes = bytesOf(records)) {
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>((bytes - kMaxScheduleFileBytes) / each + 1));
  }
  // What the last one's text may take; an empty text is written as one
  // short element, a text between two.
  const std::size_t room = kMaxScheduleFileBytes - bytesOf(records) - 16;
  ASSERT_LT(room, 255u * 5);
  std::string filler(room / 5, '&');  // "&amp;" in the file
  filler += std::string(room % 5, 'x');
  records.back().SetDescription(filler);
  const std::size_t count = records.size();
  ASSERT_TRUE(ScheduleFile(folder_.ScheduleFile()).Save(records));
  const std::string before = ReadFile(folder_.ScheduleFile());
  ASSERT_LE(before.size(), kMaxScheduleFileBytes);
  ASSERT_GT(before.size() + 20, kMaxScheduleFileBytes);

  // The log stays off: a line per loaded record would only slow the test.
  SERVICE::ServiceLog quiet;
  MonitorOptions options;
  options.clock = &clock_;
  options.log = &quiet;
  auto monitor = std::make_unique<ScheduleMonitor>(window_, folder_.ScheduleFile(), options);
  ASSERT_EQ(monitor->List().size(), count);

  const std::string full(ErrorWord(ScheduleError::kStoreFull));
  EXPECT_EQ(ErrorNumber(full), 9);
  ScheduleProgram oneMore = record(88888, "");
  EXPECT_EQ(monitor->AddSchedule(&oneMore), full);
  ScheduleProgram longer = record(std::stoi(records[0].GetID().substr(3)), "a longer text");
  EXPECT_EQ(monitor->UpdateSchedule(&longer, true), full);
  EXPECT_EQ(monitor->ModifyStatus(&longer, true), full);
  EXPECT_EQ(monitor->List().size(), count);
  EXPECT_EQ(monitor->List().front()->GetDescription(), "");
  EXPECT_TRUE(ReadFile(folder_.ScheduleFile()) == before);
  // Removing makes room again.
  EXPECT_TRUE(monitor->RemoveSchedule(records[1].GetID()));
  EXPECT_EQ(monitor->AddSchedule(&oneMore), "");
}

}  // namespace
}  // namespace TESKTV::SCHEDULE
