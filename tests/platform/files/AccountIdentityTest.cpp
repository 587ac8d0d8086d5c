/*
 * Checks account lookup by uid and ActingAs, which makes file access on the calling thread run as
 * another account for the scope's lifetime and then returns to the earlier identity. The root-only
 * test builds a folder owned by the account holding a symlink to a root-owned file, then shows
 * that another thread keeps uid 0, files made while acting belong to the account, writes to root's
 * file or through the link are refused, and root's identity is back afterwards.
 */
#include "platform/files/AccountIdentity.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "platform/files/DurableWrite.h"
#include "tests/platform/files/FilesTestSupport.h"
#include "tests/support/TempDir.h"

namespace quorvane::platform::files {
namespace {

using testing::LinkStat;
using testing::Read;
using testing::Write;

constexpr uid_t kNobody = 65534;

TEST(AccountIdentityTest, LooksUpAccounts) {
  const auto root = AccountOf(0);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "root");
  // A uid with no account gives an empty result.
  EXPECT_FALSE(AccountOf(4000000000u));
  EXPECT_FALSE(NeedsIdentitySwitch(::geteuid()));
}

TEST(AccountIdentityTest, ActsAsTheAccountOnThisThreadOnlyAndComesBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const auto nobody = AccountOf(kNobody);
  if (!nobody) GTEST_SKIP() << "no account with uid 65534";
  quorvane::testing::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string own = dir.File("own");
  ::mkdir(own.c_str(), 0755);
  ASSERT_EQ(::chown(own.c_str(), kNobody, nobody->gid), 0);
  Write(dir.File("roots"), "root's");
  ::chmod(dir.File("roots").c_str(), 0644);
  std::filesystem::create_symlink(dir.File("roots"), own + "/planted");
  // A thread that was running before keeps root's identity.
  std::promise<void> switched;
  uid_t other = 1;
  // Started before the switch; setfsuid(-1) changes nothing and returns the thread's current
  // filesystem uid.
  std::thread bystander([&, asked = switched.get_future()]() mutable {
    asked.wait();
    other = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  });
  {
    const ActingAs acting(&*nobody);
    ASSERT_TRUE(acting.status());
    switched.set_value();
    bystander.join();
    // Still 0: the switch applies only to the acting thread.
    EXPECT_EQ(other, 0u);

    ASSERT_TRUE(WriteFileDurably(own + "/made", "x"));
    // Through the planted link or straight into root's folder: refused.
    DurableWriteOptions keep;
    keep.keepMode = true;
    EXPECT_FALSE(WriteFileDurably(dir.File("roots"), "owned", keep));
    // Opening through the link with O_TRUNC would empty root's file, which still reads as root's
    // after the scope.
    const int fd = ::open((own + "/planted").c_str(), O_WRONLY | O_TRUNC);
    EXPECT_LT(fd, 0);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_EQ(LinkStat(own + "/made").st_uid, kNobody);
  EXPECT_EQ(Read(dir.File("roots")), "root's");
  EXPECT_EQ(static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))), 0u);
  // Root again: root's file can be written.
  EXPECT_TRUE(WriteFileDurably(dir.File("made-as-root"), "y"));
  EXPECT_EQ(LinkStat(dir.File("made-as-root")).st_uid, 0u);
}

TEST(AccountIdentityTest, NullOrOwnAccountChangesNothing) {
  // A null account or the caller's own account switches nothing and reports success.
  const ActingAs none(nullptr);
  EXPECT_TRUE(none.status());
  const auto self = AccountOf(::geteuid());
  ASSERT_TRUE(self);
  const ActingAs same(&*self);
  EXPECT_TRUE(same.status());
  EXPECT_EQ(static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))), ::geteuid());
}

}  // namespace
}  // namespace quorvane::platform::files
