// A service running as root keeps another account's schedule file in that
// account's folder. Whatever links the account plants there, root must
// never write, truncate or hand over a file the link points at.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/AccountIdentity.h"
#include "service/monitor/ScheduleMonitor.h"
#include "service/schedule/ScheduleFile.h"
#include "tests/service/monitor/MonitorTestSupport.h"

namespace TESKTV::SCHEDULE {
namespace {

namespace files = quorvane::platform::files;
namespace fs = std::filesystem;
using testing::Local;
using testing::MakeSchedule;
using testing::ReadFile;
using testing::WriteFile;

// The account whose uid is used as the schedule file's owner throughout; SetUp skips the test when
// no account has this uid.
constexpr uid_t kNobody = 65534;

// A snapshot compared by the defaulted operator==, so a change to content, owner, group or any bit
// of st_mode, including its file-type bits, marks a target as touched.
struct FileState {
  std::string bytes;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

// Uses lstat, so a target that had been swapped for a link would show different type bits instead
// of the linked file's. A failed lstat records a non-fatal failure and leaves owner, group and
// mode at zero.
FileState StateOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {ReadFile(path), info.st_uid, info.st_gid, info.st_mode};
}

class ScheduleFileOwnerTest : public ::testing::Test, private testing::BerlinTimePinned {
 protected:
  void SetUp() override {
    // Skipped rather than failed: handing files to another uid and creating them as that account
    // both need root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    auto account = files::AccountOf(kNobody);
    if (!account) GTEST_SKIP() << "no account with uid 65534";
    owner_ = *account;
    // The temporary folder is root's; the account must reach its home below it.
    ::chmod(folder_.File("").c_str(), 0755);
    home_ = folder_.File("home");
    fs::create_directories(home_ + "/data");
    // Both the home and its data folder belong to the account, so folders the service creates
    // below them sit in a place the account controls.
    for (const auto& entry : {home_, home_ + "/data"}) ASSERT_EQ(::chown(entry.c_str(), kNobody, owner_.gid), 0);
    // Root's files the account would like to have overwritten.
    for (const char* name : {"passwd", "shadow"}) {
      // Each target lies in root's temporary folder, outside the account's home. The two targets
      // get different modes so that a changed mode shows up in StateOf.
      const std::string target = folder_.File(name);
      WriteFile(target, std::string("root's ") + name + "\n");
      ::chmod(target.c_str(), name == std::string("shadow") ? 0600 : 0644);
      targets_.push_back(target);
      // before_ is filled in the same order as targets_, and ExpectTargetsUntouched pairs the two
      // vectors by index.
      before_.push_back(StateOf(target));
    }
    ::mkdir(folder_.File("rootdir").c_str(), 0755);
  }

  void ExpectTargetsUntouched() {
    for (std::size_t i = 0; i < targets_.size(); ++i) EXPECT_EQ(StateOf(targets_[i]), before_[i]) << targets_[i];
    // rootdir is created empty in SetUp, so any entry in it means something was written through a
    // link to that folder.
    EXPECT_TRUE(fs::is_empty(folder_.File("rootdir")));
  }

  // Adds, updates, changes the status of and deletes schedules as a client would.
  void ChangeSchedules(ScheduleMonitor& monitor) {
    // Lies after the time clock_ starts at, so both once-only schedules are still ahead when they
    // are added.
    const std::int64_t start = Local(2031, 5, 1, 20, 0);
    ScheduleProgram first = MakeSchedule("SI_first", ONCE, start, 30);
    ScheduleProgram second = MakeSchedule("SI_second", ONCE, start + 3600, 30);
    EXPECT_EQ(monitor.AddSchedule(&first), "");
    EXPECT_EQ(monitor.AddSchedule(&second), "");
    first.SetDescription("Renamed");
    EXPECT_EQ(monitor.UpdateSchedule(&first, true), "");
    second.SetRecordStatus(2);
    EXPECT_EQ(monitor.ModifyStatus(&second, true), "");
    // Afterwards only SI_first is left, with the description "Renamed"; the first test reloads the
    // file and checks exactly that.
    EXPECT_TRUE(monitor.RemoveSchedule("SI_second"));
  }

  // The Quorvane folder in this path is not created in SetUp; each test creates it, links it or
  // leaves it to CheckScheduleXML.
  std::string SchedulePath() const { return home_ + "/data/Quorvane/nobody.xml"; }

  // A monitor of the account's file, as the service makes it for that user.
  MonitorOptions OwnersOptions() {
    MonitorOptions options;
    options.clock = &clock_;
    options.log = &folder_.log();
    // Setting owner makes the monitor handle the file on the account's behalf, which the tests
    // check through the file's uid.
    options.owner = owner_;
    return options;
  }

  // Declared before folder_ and window_, which take it in their initializers, so declaration order
  // builds it first.
  quorvane::platform::SimulatedClock clock_{testing::WallAt(Local(2031, 4, 1, 12, 0))};
  testing::ServiceFolder folder_{clock_};
  files::Account owner_;
  std::string home_;
  std::vector<std::string> targets_;
  std::vector<FileState> before_;
  testing::RecordingWindow window_{clock_};
};

TEST_F(ScheduleFileOwnerTest, LinksAtTheFileAndItsBackFileAreReplacedNotFollowed) {
  const std::string folder = home_ + "/data/Quorvane";
  // With the folder and file missing, CheckScheduleXML creates both; the stat checks below show
  // they belong to the account.
  ASSERT_TRUE(CheckScheduleXML(SchedulePath(), owner_));
  // The fresh folder and file are the account's, created as the account.
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  ASSERT_EQ(::stat(SchedulePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);

  // The regular file becomes a link to the first target, and the name with "back" appended becomes
  // a link to the second.
  fs::remove(SchedulePath());
  fs::create_symlink(targets_[0], SchedulePath());
  fs::create_symlink(targets_[1], SchedulePath() + "back");
  {
    // The monitor lives only inside this block, so anything it writes while being destroyed is
    // done before the checks below.
    ScheduleMonitor monitor(window_, SchedulePath(), OwnersOptions());
    ChangeSchedules(monitor);
  }
  ExpectTargetsUntouched();
  // lstat, not stat: the path must now be a regular file of its own, owned by the account, which
  // means the link was replaced.
  ASSERT_EQ(::lstat(SchedulePath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_uid, kNobody);
  // symlink_status also sees a dangling or live link, so the back link must be gone altogether.
  EXPECT_FALSE(fs::exists(fs::symlink_status(SchedulePath() + "back")));
  const auto loaded = ScheduleFile(SchedulePath(), owner_).Load();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->records.size(), 1u);
  EXPECT_EQ(loaded->records[0].GetID(), "SI_first");
  EXPECT_EQ(loaded->records[0].GetDescription(), "Renamed");
}

TEST_F(ScheduleFileOwnerTest, AFolderLinkedIntoRootsFilesGetsNothingWritten) {
  fs::create_symlink(folder_.File("rootdir"), home_ + "/data/Quorvane");
  EXPECT_FALSE(CheckScheduleXML(SchedulePath(), owner_));
  {
    ScheduleMonitor monitor(window_, SchedulePath(), OwnersOptions());
    ChangeSchedules(monitor);
    // Saving must report failure instead of writing into rootdir through the folder link.
    EXPECT_FALSE(monitor.SaveSchedules());
  }
  ExpectTargetsUntouched();
}

TEST_F(ScheduleFileOwnerTest, ALinkedBackFileInAFreshFolderIsNeverFollowed) {
  fs::create_directories(home_ + "/data/Quorvane");
  ASSERT_EQ(::chown((home_ + "/data/Quorvane").c_str(), kNobody, owner_.gid), 0);
  fs::create_symlink(targets_[1], SchedulePath() + "back");
  // Creating the file succeeds even though the back name is a link, and the new file holds only
  // the empty schedule content.
  ASSERT_TRUE(CheckScheduleXML(SchedulePath(), owner_));
  ExpectTargetsUntouched();
  EXPECT_EQ(ReadFile(SchedulePath()), std::string(kEmptyScheduleFile));
}

}  // namespace
}  // namespace TESKTV::SCHEDULE
