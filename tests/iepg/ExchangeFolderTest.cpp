/*
 * Tests the helpers that manage the folder where records are exchanged. PrepareExchangeFolder
 * creates the folder, or checks one that already exists, and refuses folders that another account
 * could swap. RecordFilePath builds a record's name from the Data Path and a number.
 * SeededRandomStart gives a first number. ReserveRecordFile claims the first free number at or
 * above a start by creating an empty file. Each test works in its own TempDir, and modes are read
 * back with lstat so that links report themselves.
 */
#include "iepg/ExchangeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "tests/iepg/IepgTestSupport.h"

namespace quorvane::iepg {
namespace {

// Masks st_mode to the permission, setuid, setgid and sticky bits, so the file-type bits drop out
// and results compare directly with values such as 01777.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ExchangeFolderTest, CreatedFolderIsOpenToEveryAccountWithTheStickyBit) {
  ::quorvane::testing::TempDir dir;
  // Fixing the umask at 022 makes the expected modes exact. The final folder must still come out
  // 01777, although 022 would strip group and other write, while a parent made on the way gets
  // 0777 & ~022 = 0755.
  const mode_t previous = ::umask(022);
  const auto created = PrepareExchangeFolder(dir.File("a/b/iepg") + "/");
  ::umask(previous);
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(ModeOf(dir.File("a/b/iepg")), 01777u);
  EXPECT_EQ(ModeOf(dir.File("a")), 0755u);
}

TEST(ExchangeFolderTest, ExistingFolderIsLeftAsItIsAndAFileInTheWayIsAnError) {
  ::quorvane::testing::TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("own").c_str(), 0700), 0);
  // An existing folder is accepted as it stands: its 0700 mode is not widened to the open mode a
  // new folder gets.
  EXPECT_TRUE(PrepareExchangeFolder(dir.File("own") + "/").ok());
  EXPECT_EQ(ModeOf(dir.File("own")), 0700u);
  // Reached through a link of the account's own: the folder it leads to counts.
  std::filesystem::create_symlink(dir.File("own"), dir.File("link"));
  EXPECT_TRUE(PrepareExchangeFolder(dir.File("link") + "/").ok());

  testing::WriteText(dir.File("file"), "x");
  // A regular file at the folder's place, a path below a file, an empty path and a relative path
  // must all be refused.
  EXPECT_FALSE(PrepareExchangeFolder(dir.File("file") + "/").ok());
  EXPECT_FALSE(PrepareExchangeFolder(dir.File("file") + "/below/").ok());
  EXPECT_FALSE(PrepareExchangeFolder("").ok());
  EXPECT_FALSE(PrepareExchangeFolder("relative/records/").ok());
}

// Another account that could rename the folder (or a folder above it), or
// the records in it, could put its own in their place.
TEST(ExchangeFolderTest, FolderAnotherAccountCouldSwapIsRefused) {
  constexpr uid_t kOtherUid = 54321;
  constexpr const char* kOthers = "belongs to another account (uid 54321)";
  constexpr const char* kNoSticky = "may be changed by other accounts (writable by them, without the sticky bit)";
  // Handing a folder to uid 54321 needs chown, which only root may do, so the cases marked `other`
  // run only under root.
  const bool root = ::geteuid() == 0;
  const struct Case {
    const char* name;
    const char* folder;   // made below the test folder, parents 0755
    const char* changed;  // the folder given `mode` and, when `other`, the other owner
    mode_t mode;
    bool other;
    const char* reason;  // empty: accepted
  } cases[] = {
      {"another account's folder", "a/records", "a/records", 01777, true, kOthers},
      {"another account's parent", "b/records", "b", 0755, true, kOthers},
      {"open to all without sticky bit", "c/records", "c/records", 0777, false, kNoSticky},
      {"open to the group without sticky bit", "d/records", "d/records", 0770, false, kNoSticky},
      {"parent open to all without sticky bit", "e/records", "e", 0777, false, kNoSticky},
      {"own, open to all with sticky bit", "f/records", "f/records", 01777, false, ""},
      {"own, private", "g/records", "g/records", 0700, false, ""},
  };
  for (const Case& c : cases) {
    if (c.other && !root) continue;  // only root can hand a folder to another account
    ::quorvane::testing::TempDir dir;
    std::filesystem::create_directories(dir.File(c.folder));
    ASSERT_EQ(::chmod(dir.File(c.changed).c_str(), c.mode), 0) << c.name;
    if (c.other) {
      ASSERT_EQ(::chown(dir.File(c.changed).c_str(), kOtherUid, kOtherUid), 0) << c.name;
    }

    const auto prepared = PrepareExchangeFolder(dir.File(c.folder) + "/");
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(prepared.ok()) << c.name << ": " << prepared.error().message;
    } else {
      ASSERT_FALSE(prepared.ok()) << c.name;
      // The message must name the folder that was actually at fault. In "another account's parent"
      // that is dir/b, not dir/b/records, followed by one space and the reason.
      EXPECT_NE(prepared.error().message.find(dir.File(c.changed) + " " + c.reason), std::string::npos)
          << c.name << ": " << prepared.error().message;
    }
    // Refused or not, nothing about the folders is changed.
    EXPECT_EQ(ModeOf(dir.File(c.changed)), c.mode) << c.name;
  }
}

TEST(ExchangeFolderTest, RecordNameIsTheDataPathFollowedDirectlyByTheNumber) {
  // The number is appended with no separator of its own, followed by the .iepg suffix, so the
  // trailing slash of the Data Path is what places the file inside the folder.
  EXPECT_EQ(RecordFilePath("/var/tmp/iepg/", 103), "/var/tmp/iepg/103.iepg");
  // A Data Path without its final separator still names the folder: the
  // scheduler reads the file from there.
  EXPECT_EQ(RecordFilePath("/var/tmp/iepg", 7), "/var/tmp/iepg/7.iepg");
}

TEST(ExchangeFolderTest, RandomStartIsTheFirstNumberOfTheSeededGenerator) {
  // The C runtime's rand() after srand(1) and srand(0).
  EXPECT_EQ(SeededRandomStart(1), 41u);
  EXPECT_EQ(SeededRandomStart(0), 38u);
  // The seeds include 0xFFFFFFFF, so the full unsigned range is fed in, and every result must stay
  // at or below 32767.
  for (std::uint32_t seed : {12345u, 1767225600u, 0xFFFFFFFFu}) EXPECT_LE(SeededRandomStart(seed), 32767u);
}

TEST(ExchangeFolderTest, TakenNamesAndLinksAreSkippedAndNeverFollowed) {
  ::quorvane::testing::TempDir dir;
  const std::string data = dir.File("x") + "/";
  ASSERT_TRUE(PrepareExchangeFolder(data).ok());
  testing::WriteText(data + "101.iepg", "earlier record");
  testing::WriteText(data + "102.iepg", "");
  std::filesystem::create_symlink(dir.File("elsewhere"), data + "103.iepg");

  // From 101, the names 101 (with content), 102 (empty) and 103 (a link to a missing target) all
  // count as taken, so the first free number is 104.
  auto reserved = ReserveRecordFile(data, 101);
  ASSERT_TRUE(reserved.ok()) << reserved.error().message;
  EXPECT_EQ(reserved->number, 104);
  EXPECT_EQ(reserved->path, data + "104.iepg");
  EXPECT_EQ(std::filesystem::file_size(reserved->path), 0u);
  // The reserved file is created empty and readable and writable by its owner only.
  EXPECT_EQ(ModeOf(reserved->path), 0600u);
  EXPECT_EQ(testing::ReadText(data + "101.iepg"), "earlier record");
  // The link at 103 was not followed: its target still does not exist, and the record at 101 kept
  // its text.
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));

  // A folder that does not exist is an error; reserving does not create it.
  EXPECT_FALSE(ReserveRecordFile(dir.File("missing") + "/", 1).ok());
}

TEST(ExchangeFolderTest, HandlersStartingFromTheSameNumberGetDifferentRecords) {
  ::quorvane::testing::TempDir dir;
  const std::string data = dir.File("x") + "/";
  ASSERT_TRUE(PrepareExchangeFolder(data).ok());
  constexpr int kHandlers = 4;
  constexpr int kEach = 25;
  std::vector<std::vector<std::int32_t>> numbers(kHandlers);
  std::vector<std::thread> handlers;
  for (int h = 0; h < kHandlers; ++h) {
    handlers.emplace_back([&, h] {
      for (int i = 0; i < kEach; ++i) {
        auto reserved = ReserveRecordFile(data, 500);
        // Failed reservations are dropped here; the size check below then counts them as missing.
        if (reserved) numbers[h].push_back(reserved->number);
      }
    });
  }
  for (auto& handler : handlers) handler.join();
  std::set<std::int32_t> all;
  for (const auto& list : numbers) all.insert(list.begin(), list.end());
  // Four threads taking 25 numbers each from 500 must get 100 distinct numbers. With no number
  // repeated and none skipped, they run from 500 to 500 + 4*25 - 1 = 599.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kHandlers * kEach));
  EXPECT_EQ(*all.begin(), 500);
  EXPECT_EQ(*all.rbegin(), 500 + kHandlers * kEach - 1);
}

}  // namespace
}  // namespace quorvane::iepg
