// The disk row's recording time and the recording folder's checks on a
// real file system.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scheduler/editor/DiskSpace.h"
#include "scheduler/editor/FolderProbe.h"
#include "EditorFixture.h"

namespace quorvane::scheduler::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1ull << 20;

TEST(AvailableTimeTest, FreeMegabytesOverTheRate) {
  struct Case {
    std::uint64_t freeBytes;
    int kbps;
    const char* text;
  };
  const Case cases[] = {
      // 8000 kbit/s: 1000 >> 3 ... (8000 >> 3) * 0.001 = 1 MB/s.
      {3600 * kMiB, 8000, "1:0"},
      {3661 * kMiB, 8000, "1:1"},
      {86400 * kMiB, 8000, "1  0:0"},
      {(86400 + 2 * 3600 + 5 * 60) * kMiB, 8000, "1  2:5"},
      {59 * kMiB, 8000, "0:0"},
      // Only whole MiB count.
      {3600 * kMiB + kMiB - 1, 8000, "1:0"},
      // 15000 >> 3 = 1875: 1.875 MB/s.
      {10000 * kMiB, 15000, "1:28"},
      // 7 >> 3 = 0: no rate, no time.
      {10000 * kMiB, 7, ""},
      {10000 * kMiB, 0, ""},
      {10000 * kMiB, -8000, ""},
      {0, 8000, "0:0"},
      // Far beyond 32-bit seconds.
      {1ull << 50, 8, "12427567  9:46"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AvailableTime(c.freeBytes, c.kbps), c.text) << c.freeBytes << " " << c.kbps;
  }
}

TEST(DiskRowTest, RowFromTheQuery) {
  FakeDiskSpace disks;
  disks.answer = {"/srv", 3600 * kMiB};
  EXPECT_EQ(DiskRowFor("/srv/tv", 8000, disks), (DiskRow{"/srv", "1:0"}));
  EXPECT_EQ(disks.lastFolder, "/srv/tv");
  // Unknown free space: the disk without a time.
  disks.answer = {"/srv", std::nullopt};
  EXPECT_EQ(DiskRowFor("/srv/tv", 8000, disks), (DiskRow{"/srv", ""}));
  // Unknown file system: the folder stands for it.
  disks.answer = {"", std::nullopt};
  EXPECT_EQ(DiskRowFor("/nowhere/tv", 8000, disks), (DiskRow{"/nowhere/tv", ""}));
  // An empty folder leaves the row as it was.
  const int before = disks.queries;
  EXPECT_EQ(DiskRowFor("", 8000, disks), std::nullopt);
  EXPECT_EQ(disks.queries, before);
}

TEST(FileSystemDiskSpaceTest, FindsTheMountPointAndFreeSpace) {
  quorvane::testing::TempDir dir;
  const FileSystemDiskSpace disks;
  const std::string folder = dir.File("a/b");
  fs::create_directories(folder);
  struct stat here {};
  ASSERT_EQ(::stat(folder.c_str(), &here), 0);

  for (const std::string& asked : {folder, folder + "/not/made/yet"}) {
    SCOPED_TRACE(asked);
    const DiskQuery query = disks.Query(asked);
    ASSERT_FALSE(query.root.empty());
    EXPECT_EQ(folder.rfind(query.root == "/" ? "/" : query.root + "/", 0), 0u) << query.root;
    struct stat root {};
    ASSERT_EQ(::stat(query.root.c_str(), &root), 0);
    EXPECT_EQ(root.st_dev, here.st_dev);
    ASSERT_TRUE(query.freeBytes.has_value());
  }
  EXPECT_EQ(disks.Query("relative/folder").freeBytes, std::nullopt);
  EXPECT_EQ(disks.Query("").root, "");
  // A file is no folder.
  std::ofstream(dir.File("file")) << "x";
  EXPECT_EQ(disks.Query(dir.File("file")).freeBytes, std::nullopt);
}

TEST(FolderProbeTest, StatesOfFolders) {
  quorvane::testing::TempDir dir;
  std::ofstream(dir.File("file")) << "x";
  fs::create_directory(dir.File("folder"));
  fs::create_directory_symlink(dir.File("folder"), dir.File("link"));
  struct Case {
    std::string folder;
    FolderState state;
  };
  const Case cases[] = {
      {dir.path(), FolderState::Writable},
      {dir.File("folder"), FolderState::Writable},
      {dir.File("link"), FolderState::Writable},
      {dir.File("missing"), FolderState::Missing},
      {dir.File("missing/deeper"), FolderState::Missing},
      {"relative", FolderState::Missing},
      {"", FolderState::Missing},
      // Exists but takes no files.
      {dir.File("file"), FolderState::NotWritable},
      // Not writable even for root.
      {"/proc", FolderState::NotWritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(ProbeFolder(c.folder), c.state);
  }
  // No probe is left behind anywhere.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("test.test", 0), std::string::npos) << entry.path();
  }
}

TEST(FolderProbeTest, NeverTouchesAnEntryItDidNotCreate) {
  quorvane::testing::TempDir dir;
  const std::string folder = dir.File("rec");
  fs::create_directory(folder);
  const std::string outside = dir.File("precious");
  std::ofstream(outside) << "keep me";

  // A link at the probe's name pointing elsewhere, then a file of the
  // user's with that name: both stay as they are.
  fs::create_symlink(outside, folder + "/test.test");
  EXPECT_EQ(ProbeFolder(folder), FolderState::Writable);
  EXPECT_TRUE(fs::is_symlink(folder + "/test.test"));
  fs::remove(folder + "/test.test");
  std::ofstream(folder + "/test.test") << "user data";
  EXPECT_EQ(ProbeFolder(folder), FolderState::Writable);

  std::ifstream in(folder + "/test.test");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "user data");
  std::ifstream precious(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "keep me");
  // Only the user's file is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quorvane::scheduler::testing
