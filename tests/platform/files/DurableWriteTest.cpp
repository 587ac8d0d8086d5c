/*
 * Checks WriteFileDurably on a temporary folder: the written file gets exactly the requested mode
 * whatever the umask, or the replaced file's mode with keepMode; symlinks at the target and at the
 * fixed side name are replaced rather than written through; onlyWhenMissing leaves any existing
 * entry, even a dangling link, untouched; and a failed write leaves the old content and names what
 * got in the way. Entries lists the folder so each test can check nothing else was left.
 */
#include "platform/files/DurableWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/files/FilesTestSupport.h"
#include "tests/support/TempDir.h"

namespace quorvane::platform::files {
namespace {

namespace fs = std::filesystem;
using testing::LinkStat;
using testing::Read;
using testing::Write;

class DurableWriteTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // Names in the folder other than the ones given: leftovers of a write.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
    // Sorted because directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }
  quorvane::testing::TempDir dir_;
};

TEST_F(DurableWriteTest, WritesTheExactModeAndLeavesNoSideFile) {
  // A 077 umask would strip 0644 down to 0600 in a plain create, so getting 0644 shows the mode is
  // set explicitly; the mask is restored right after.
  const mode_t oldMask = ::umask(077);
  DurableWriteOptions options;
  options.mode = 0644;
  ASSERT_TRUE(WriteFileDurably(Path("a.xml"), "one", options));
  ::umask(oldMask);
  EXPECT_EQ(Read(Path("a.xml")), "one");
  EXPECT_EQ(LinkStat(Path("a.xml")).st_mode & 07777, 0644u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
}

TEST_F(DurableWriteTest, KeepModeTakesTheReplacedFilesMode) {
  Write(Path("a.txt"), "old");
  ::chmod(Path("a.txt").c_str(), 0600);
  DurableWriteOptions options;
  options.keepMode = true;
  ASSERT_TRUE(WriteFileDurably(Path("a.txt"), "new", options));
  EXPECT_EQ(Read(Path("a.txt")), "new");
  EXPECT_EQ(LinkStat(Path("a.txt")).st_mode & 07777, 0600u);
}

TEST_F(DurableWriteTest, LinksAtTheTargetAndTheFixedSideNameAreReplacedNotFollowed) {
  Write(Path("precious"), "keep me");
  Write(Path("also-precious"), "keep me too");
  fs::create_symlink(Path("precious"), Path("list.xml"));
  // The side name is a link too, so writing the side file through it would overwrite
  // also-precious.
  fs::create_symlink(Path("also-precious"), Path("list.xmlback"));
  DurableWriteOptions options;
  options.sideName = "list.xmlback";
  options.keepMode = true;
  ASSERT_TRUE(WriteFileDurably(Path("list.xml"), "fresh", options));
  EXPECT_EQ(Read(Path("precious")), "keep me");
  EXPECT_EQ(Read(Path("also-precious")), "keep me too");
  EXPECT_TRUE(S_ISREG(LinkStat(Path("list.xml")).st_mode));
  EXPECT_EQ(Read(Path("list.xml")), "fresh");
  // After success nothing is left at the side name, not even the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("list.xmlback"))));
}

TEST_F(DurableWriteTest, OnlyWhenMissingLeavesAnythingThereAlone) {
  // A dangling link counts as present: onlyWhenMissing neither follows it to create nowhere nor
  // replaces it.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  Write(Path("there"), "mine");
  DurableWriteOptions options;
  options.onlyWhenMissing = true;
  ASSERT_TRUE(WriteFileDurably(Path("dangling"), "x", options));
  ASSERT_TRUE(WriteFileDurably(Path("there"), "x", options));
  ASSERT_TRUE(WriteFileDurably(Path("new"), "x", options));
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  EXPECT_EQ(Read(Path("there")), "mine");
  EXPECT_EQ(Read(Path("new")), "x");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling", "new", "there"}));
}

TEST_F(DurableWriteTest, AFailedWriteKeepsTheOldContent) {
  Write(Path("a.txt"), "old");
  // A folder at the fixed side name cannot be removed as a file.
  fs::create_directories(Path("a.txtback/inside"));
  DurableWriteOptions options;
  options.sideName = "a.txtback";
  const Status written = WriteFileDurably(Path("a.txt"), "new", options);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("a.txtback"), std::string::npos);
  EXPECT_EQ(Read(Path("a.txt")), "old");

  const Status noFolder = WriteFileDurably(Path("missing/a.txt"), "x");
  ASSERT_FALSE(noFolder);
  EXPECT_NE(noFolder.error().message.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::platform::files
