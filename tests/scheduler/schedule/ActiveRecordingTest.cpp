// The list window's decisions about the schedule being recorded: which row
// it is, and whether a missing recording file marks it as failed.

#include "scheduler/schedule/ActiveRecording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ScheduleFixture.h"
#include "platform/base/HResult.h"

namespace TESKTV::SCHEDULE::testing {
namespace {

namespace wire = quorvane::wire;
namespace platform = quorvane::platform;
using quorvane::automation::BoxReply;
using quorvane::automation::CountReply;
using quorvane::automation::ErrReply;
using quorvane::automation::HrReply;

// The service as the client answers it: records by ID, and rows that fail
// in either of the two ways a call can fail.
class FakeService final : public ScheduleService {
 public:
  // kFailedWithRecord: a failed HRESULT that still carries a record.
  enum class Failure { kNone, kNotThrough, kRefused, kFailedWithRecord };

  // Put stores a record under its ID with a fixed date, start and 30-minute length, and a later
  // Put with the same ID replaces it. The failure chosen here decides how GetScheduleProgram2
  // answers for that ID.
  void Put(const std::string& id, const std::string& description, std::int32_t status,
           Failure failure = Failure::kNone) {
    wire::SCHEDULE_PROGRAM_BOX box;
    wire::SetText(box.ID, id);
    wire::SetText(box.description, description);
    box.nRecordStatus = status;
    box.dtime = {2025, 3, 5, 20, 0, 0};
    box.startdtime = box.dtime;
    box.timelen = 30;
    records_[id] = {box, failure};
  }

  // Every ID asked for is logged before the lookup, unknown ones too, so tests can check the read
  // order and whether any read happened at all. An unknown ID and kRefused both give E_FAIL
  // without a record. kNotThrough gives an error Result instead of a reply. kFailedWithRecord
  // pairs E_FAIL with the stored record.
  platform::Result<BoxReply> GetScheduleProgram2(std::string_view id) override {
    reads.emplace_back(id);
    const auto found = records_.find(std::string(id));
    if (found == records_.end()) return BoxReply{platform::E_FAIL, std::nullopt};
    switch (found->second.failure) {
      case Failure::kNotThrough:
        return platform::MakeError("no reply");
      case Failure::kRefused:
        return BoxReply{platform::E_FAIL, std::nullopt};
      case Failure::kFailedWithRecord:
        return BoxReply{platform::E_FAIL, found->second.box};
      case Failure::kNone:
        break;
    }
    return BoxReply{platform::S_OK, found->second.box};
  }

  // Each call is logged before the answer is chosen, so a call that "does not get through" still
  // counts as sent. Otherwise the answer is modifyHr with error number 0.
  platform::Result<ErrReply> ModifyScheduleStatus(const wire::SCHEDULE_PROGRAM_BOX& box, bool vUpdateFile) override {
    modified.push_back({box, vUpdateFile});
    if (modifyNotThrough) return platform::MakeError("no reply");
    return ErrReply{modifyHr, 0};
  }

  // The checks make no other call; one that came would fail the test.
  platform::Result<CountReply> GetScheduleProgramNum() override { return Unexpected<CountReply>(); }
  platform::Result<BoxReply> GetScheduleProgramEx2(std::int32_t) override { return Unexpected<BoxReply>(); }
  platform::Result<HrReply> DelScheduleProgram(std::string_view) override { return Unexpected<HrReply>(); }
  platform::Result<ErrReply> AddScheduleProgram2(const wire::SCHEDULE_PROGRAM_BOX&) override {
    return Unexpected<ErrReply>();
  }
  platform::Result<ErrReply> UpdateScheduleProgram2(const wire::SCHEDULE_PROGRAM_BOX&, bool) override {
    return Unexpected<ErrReply>();
  }

  struct Modification {
    wire::SCHEDULE_PROGRAM_BOX box;
    bool updateFile;
  };
  // These four members are public so the tests can read what was sent and set how the status
  // change is answered.
  std::vector<std::string> reads;
  std::vector<Modification> modified;
  platform::HRESULT modifyHr = platform::S_OK;
  bool modifyNotThrough = false;

 private:
  // ADD_FAILURE marks the test failed but lets it go on. The caller still gets an error Result,
  // just as from a failed call.
  template <class T>
  platform::Result<T> Unexpected() {
    ADD_FAILURE() << "unexpected service call";
    return platform::MakeError("unexpected call");
  }

  struct Entry {
    wire::SCHEDULE_PROGRAM_BOX box;
    Failure failure;
  };
  std::map<std::string, Entry> records_;
};

using ActiveRecordingTest = ScheduleFixture;

// The ID "ACTIVE" matches none of the rows the tests put, so any row that is found was matched by
// description and status.
ScheduleProgram ActiveProgram(const std::string& description, const std::string& recpath) {
  wire::SCHEDULE_PROGRAM_BOX box;
  wire::SetText(box.ID, "ACTIVE");
  wire::SetText(box.description, description);
  wire::SetText(box.recpath, recpath);
  box.nRecordStatus = kStatusRecording;
  return ScheduleProgram::FromBox(box);
}

// FindRecordingRow returns the index of the last row whose description equals the active
// schedule's exactly and whose status is 1. For example, in "last match wins" row 2 is chosen
// because row 3 has status 0. Rows whose read fails in any of the three ways are passed over, even
// when the failed reply carries a record.
TEST_F(ActiveRecordingTest, RecordingRowIsTheLastRecordingRowOfTheSameName) {
  using Failure = FakeService::Failure;
  struct Row {
    std::string description;
    std::int32_t status;
    Failure failure = Failure::kNone;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"one match", {{"News", 0}, {"News", 1}, {"Film", 1}}, 1},
      {"last match wins", {{"News", 1}, {"Film", 1}, {"News", 1}, {"News", 0}}, 2},
      {"names compare exactly", {{"news", 1}, {"News ", 1}, {" News", 1}}, std::nullopt},
      {"only status 1 counts", {{"News", 0}, {"News", 2}, {"News", 3}}, std::nullopt},
      {"unreadable rows are skipped",
       {{"News", 1},
        {"News", 1, Failure::kNotThrough},
        {"News", 1, Failure::kRefused},
        {"News", 1, Failure::kFailedWithRecord}},
       0},
      {"no rows", {}, std::nullopt},
  };
  const ScheduleProgram active = ActiveProgram("News", "/rec");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeService service;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      ids.push_back("SI_" + std::to_string(i));
      service.Put(ids.back(), c.rows[i].description, c.rows[i].status, c.rows[i].failure);
    }
    // All rows are read even after a match is found, because a later row may replace it. Finding
    // the row never changes a status.
    EXPECT_EQ(FindRecordingRow(&service, ids, active), c.expected);
    // Every row is read once, in row order.
    EXPECT_EQ(service.reads, ids);
    EXPECT_TRUE(service.modified.empty());
  }
  const std::vector<std::string> ids{"SI_0"};
  // Without a service there is no row to find, and nullopt comes back without a call.
  EXPECT_EQ(FindRecordingRow(nullptr, ids, active), std::nullopt);
}

TEST_F(ActiveRecordingTest, MissingRecordingFileMarksTheScheduleFailed) {
  using Failure = FakeService::Failure;
  // The folder holds one regular file and a directory, both ending in .ts, so a name that exists
  // but is no file can be told apart.
  const std::string folder = temp_.File("rec");
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(std::ofstream(folder + "/Present.ts").good());
  std::filesystem::create_directories(folder + "/Folder.ts");

  struct Case {
    const char* what;
    std::string description;
    bool connected;
    std::optional<std::string> rowId;
    Failure rowFailure;
    RecordingFileOutcome outcome;
  };
  // A row is unreadable when its read fails, when the given ID is not in the service ("SI_OTHER"
  // is never put), or when no ID is given.
  const Case cases[] = {
      {"file there: nothing changes", "Present", true, "SI_ROW", Failure::kNone, RecordingFileOutcome::kFileFound},
      {"no file: failed", "Absent", true, "SI_ROW", Failure::kNone, RecordingFileOutcome::kMarkedFailed},
      {"a folder is no recording", "Folder", true, "SI_ROW", Failure::kNone, RecordingFileOutcome::kMarkedFailed},
      {"row not readable", "Absent", true, "SI_ROW", Failure::kRefused, RecordingFileOutcome::kRowUnreadable},
      {"call did not get through", "Absent", true, "SI_ROW", Failure::kNotThrough,
       RecordingFileOutcome::kRowUnreadable},
      {"failed call with a record", "Absent", true, "SI_ROW", Failure::kFailedWithRecord,
       RecordingFileOutcome::kRowUnreadable},
      {"row gone from the service", "Absent", true, "SI_OTHER", Failure::kNone, RecordingFileOutcome::kRowUnreadable},
      {"no row", "Absent", true, std::nullopt, Failure::kNone, RecordingFileOutcome::kRowUnreadable},
      {"no connection", "Absent", false, "SI_ROW", Failure::kNone, RecordingFileOutcome::kNoConnection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeService service;
    service.Put("SI_ROW", c.description, kStatusRecording, c.rowFailure);
    const ScheduleProgram active = ActiveProgram(c.description, folder);
    std::vector<std::string> probed;
    // The probe counts each path it checks and then defers to RecordingFileExists, so the cases
    // see the real file system.
    const FileExistsProbe probe = [&probed](const std::string& path) {
      probed.push_back(path);
      return RecordingFileExists(path);
    };

    const RecordingFileCheck check = CheckRecordingFile(c.connected ? &service : nullptr, &active,
                                                        c.rowId ? std::optional<std::string_view>(*c.rowId)
                                                                : std::nullopt,
                                                        probe);
    EXPECT_EQ(check.outcome, c.outcome);
    // The file name is recpath, "/", description and ".ts", and it is filled in for every outcome
    // here, even without a connection or a readable row.
    EXPECT_EQ(check.fileName, folder + "/" + c.description + ".ts");
    const bool marked = c.outcome == RecordingFileOutcome::kMarkedFailed;
    EXPECT_EQ(check.ResetsActive(), marked);
    // The file is looked for only once the row's record is in hand.
    const bool looked = marked || c.outcome == RecordingFileOutcome::kFileFound;
    // The file is looked for only after the row's record has been read. Unreadable rows and a
    // missing connection therefore cost no file check.
    EXPECT_EQ(probed.size(), looked ? 1u : 0u);
    if (!c.connected) {
      EXPECT_TRUE(service.reads.empty());
    }
    // A status change is sent only when the file is missing. It carries the freshly read record
    // with only the status changed, so the date and length that Put stored come back unchanged.
    ASSERT_EQ(service.modified.size(), marked ? 1u : 0u);
    if (marked) {
      // The record just read goes back with status 2 and a file update.
      const FakeService::Modification& sent = service.modified.front();
      EXPECT_TRUE(sent.updateFile);
      EXPECT_EQ(sent.box.nRecordStatus, kStatusFailed);
      EXPECT_EQ(wire::GetText(sent.box.ID), "SI_ROW");
      EXPECT_EQ(sent.box.dtime, (wire::Date_Time{2025, 3, 5, 20, 0, 0}));
      EXPECT_EQ(sent.box.timelen, 30);
      // statusStored follows from the fake's default answer S_OK.
      EXPECT_TRUE(check.statusStored);
    }
  }
}

// The three-argument call uses the default file check. The temp folder holds no "Absent.ts", so
// each case reaches kMarkedFailed. Whether the status change failed shows only in statusStored:
// E_FAIL and a call that did not get through both give false, yet the window is reset either way.
TEST_F(ActiveRecordingTest, ServiceRefusingTheStatusStillResetsTheWindow) {
  struct Case {
    platform::HRESULT hr;
    bool notThrough;
    bool stored;
  };
  const Case cases[] = {{platform::S_OK, false, true}, {platform::E_FAIL, false, false}, {platform::S_OK, true, false}};
  const ScheduleProgram active = ActiveProgram("Absent", temp_.path());
  for (const Case& c : cases) {
    FakeService service;
    service.Put("SI_ROW", "Absent", kStatusRecording);
    service.modifyHr = c.hr;
    service.modifyNotThrough = c.notThrough;
    const RecordingFileCheck check = CheckRecordingFile(&service, &active, "SI_ROW");
    EXPECT_EQ(check.outcome, RecordingFileOutcome::kMarkedFailed);
    EXPECT_TRUE(check.ResetsActive());
    EXPECT_EQ(check.statusStored, c.stored);
  }
}

// With no active schedule, the check stops before naming a file or reading the row.
TEST_F(ActiveRecordingTest, NothingActiveDoesNothing) {
  FakeService service;
  service.Put("SI_ROW", "Absent", kStatusRecording);
  const RecordingFileCheck check = CheckRecordingFile(&service, nullptr, "SI_ROW");
  EXPECT_EQ(check.outcome, RecordingFileOutcome::kNothingActive);
  EXPECT_FALSE(check.ResetsActive());
  EXPECT_EQ(check.fileName, "");
  EXPECT_TRUE(service.reads.empty());
}

TEST_F(ActiveRecordingTest, RecordingFileNameAndProbe) {
  // The path and description are joined as they stand. A trailing slash in the path gives a double
  // slash, and non-ASCII letters, spaces and colons pass into the name unchanged.
  EXPECT_EQ(RecordingFileName(ActiveProgram("Tagesschau", "/srv/rec")), "/srv/rec/Tagesschau.ts");
  EXPECT_EQ(RecordingFileName(ActiveProgram("Ü 20:15", "/srv/rec/")), "/srv/rec//Ü 20:15.ts");

  const std::string file = temp_.File("file.ts");
  ASSERT_TRUE(std::ofstream(file).good());
  ASSERT_EQ(::symlink(file.c_str(), temp_.File("link.ts").c_str()), 0);
  ASSERT_EQ(::symlink(temp_.File("nowhere").c_str(), temp_.File("dangling.ts").c_str()), 0);
  ASSERT_EQ(::mkfifo(temp_.File("fifo.ts").c_str(), 0600), 0);
  std::filesystem::create_directories(temp_.File("dir.ts"));
  struct Case {
    const char* name;
    bool exists;
  };
  // Only a regular file counts, reached directly or through a symlink. A dangling link, a FIFO, a
  // directory and a missing name all count as no file.
  const Case cases[] = {{"file.ts", true},     {"link.ts", true}, {"dangling.ts", false},
                        {"fifo.ts", false},    {"dir.ts", false}, {"missing.ts", false}};
  for (const Case& c : cases) EXPECT_EQ(RecordingFileExists(temp_.File(c.name)), c.exists) << c.name;
}

}  // namespace
}  // namespace TESKTV::SCHEDULE::testing
