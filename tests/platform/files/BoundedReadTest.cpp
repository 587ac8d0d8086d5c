/*
 * Checks that ReadRegularFile returns a file's whole content only when the path is a regular file
 * no larger than the bound, refusing anything else at once, and that ReadRegularFileAt, given an
 * open folder and a name, refuses a name that is a symlink.
 */
#include "platform/files/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/UniqueFd.h"
#include "tests/platform/files/FilesTestSupport.h"
#include "tests/support/TempDir.h"

namespace quorvane::platform::files {
namespace {

using testing::Write;

TEST(BoundedReadTest, ReadsARegularFileWithinItsBound) {
  quorvane::testing::TempDir dir;
  Write(dir.File("f"), "12345");
  // The bound is inclusive: a 5-byte file is read with bound 5 and refused with bound 4.
  EXPECT_EQ(*ReadRegularFile(dir.File("f"), 5), "12345");
  const auto tooLarge = ReadRegularFile(dir.File("f"), 4);
  ASSERT_FALSE(tooLarge);
  EXPECT_NE(tooLarge.error().message.find("larger than 4 bytes"), std::string::npos);
}

// Each of these would block, grow without end or is no file at all.
TEST(BoundedReadTest, RefusesWhatIsNotARegularFileAtOnce) {
  quorvane::testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // A fifo would block on open and /dev/zero never ends, so both are refused by type rather than
  // by size, as is the folder.
  for (const std::string& path : {dir.File("fifo"), dir.path(), std::string("/dev/zero")}) {
    const auto read = ReadRegularFile(path, 1 << 20);
    ASSERT_FALSE(read) << path;
    EXPECT_NE(read.error().message.find("not a regular file"), std::string::npos) << read.error().message;
  }
  EXPECT_FALSE(ReadRegularFile(dir.File("missing"), 10));
}

TEST(BoundedReadTest, ReadAtNeverFollowsALink) {
  quorvane::testing::TempDir dir;
  Write(dir.File("secret"), "s");
  std::filesystem::create_symlink(dir.File("secret"), dir.File("link"));
  UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The link's target is a readable regular file, yet reading through the link fails.
  EXPECT_FALSE(ReadRegularFileAt(folder.Get(), "link", 10, dir.File("link")));
  EXPECT_EQ(*ReadRegularFileAt(folder.Get(), "secret", 10, dir.File("secret")), "s");
}

}  // namespace
}  // namespace quorvane::platform::files
