// HKEY_USERS of another account, as the root service reaches the console
// user's tree: the hive is made, read and written only as that account, so
// links the account planted in its folders lead nowhere it could not go
// itself, and nothing is made outside its existing home folder.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "platform/registry/HiveNames.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestSupport.h"

namespace quorvane::platform {
namespace {

namespace fs = std::filesystem;

// Mixed case here, and the lower-case read in the first test, show that key and value names match
// without regard to case.
constexpr const char* kKey = "Software\\Quorvane";

// An account made for the test with useradd (root only) and removed again.
class TestAccount {
 public:
  // The name is unique per process. useradd makes no home folder and puts the account in group
  // kUnprivilegedId, and its output is discarded.
  explicit TestAccount(const std::string& home) : name_("qvreg" + std::to_string(getpid())) {
    const std::string add = "useradd --no-create-home --home-dir '" + home + "' --gid " +
                            std::to_string(testing::kUnprivilegedId) + " --shell /usr/sbin/nologin " + name_ +
                            " >/dev/null 2>&1";
    // Another program may hold the account files' lock for a moment.
    for (int attempt = 0; attempt < 50 && !created_; ++attempt) {
      created_ = std::system(add.c_str()) == 0;
      if (!created_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The uid is looked up only after a successful useradd. If that lookup finds nothing, uid_
    // stays 0 and ok() is false.
    if (const passwd* entry = created_ ? getpwnam(name_.c_str()) : nullptr) uid_ = entry->pw_uid;
  }
  // Only an account this object made is deleted, and userdel's result is ignored.
  ~TestAccount() {
    if (created_) (void)std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
  }
  TestAccount(const TestAccount&) = delete;
  TestAccount& operator=(const TestAccount&) = delete;

  // A zero uid fails the check, so root can never stand in for the test account.
  bool ok() const { return created_ && uid_ != 0; }
  uid_t uid() const { return uid_; }
  std::string sid() const { return UserSid(uid_); }

 private:
  std::string name_;
  bool created_ = false;
  uid_t uid_ = 0;
};

// The defaulted == compares content, owner, group and mode, so any one change makes snapshots
// differ.
struct FileState {
  std::string bytes;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool operator==(const FileState&) const = default;
};

// Every entry below a folder with content, owner and mode.
std::map<std::string, FileState> Snapshot(const std::string& folder) {
  std::map<std::string, FileState> state;
  // The default directory iterator does not descend into symlinked folders. lstat reports a link
  // itself rather than its target, and only regular files have their bytes read.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    // The lstat result is ignored. On failure info stays zeroed, which still shows up as a change
    // when compared.
    lstat(entry.path().c_str(), &info);
    FileState file{{}, info.st_uid, info.st_gid, info.st_mode};
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      file.bytes = bytes.str();
    }
    state[entry.path().string()] = std::move(file);
  }
  return state;
}

// The EXPECT names the path on failure, and the zeroed stat that comes back then fails the
// caller's checks.
struct stat LinkStatus(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// A world-enterable folder holding the account's home folder (owned by it)
// and "victim", a folder of root's files.
class ForeignHiveTest : public ::testing::Test {
 protected:
  // base is opened to 0755 so the account can reach its home. The home folder is made by root as
  // 0700, and the account is created with it and then given ownership of it.
  void SetUp() override {
    if (!testing::RunningAsRoot()) GTEST_SKIP() << "needs root to act as another account";
    chmod(base.path().c_str(), 0755);
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    account.emplace(home);
    ASSERT_TRUE(account->ok()) << "useradd failed";
    ASSERT_EQ(chown(home.c_str(), account->uid(), testing::kUnprivilegedId), 0);
    MakeVictim();
  }

  // A real hive of root's, a copy of it named like a user hive, an empty file.
  void MakeVictim() const {
    // Everything under base/victim is removed and rebuilt, so each case starts from the same three
    // untouched files of root's.
    fs::remove_all(base.path() + "/victim");
    // root writes through its own locations, so machine.db ends up in victim as a real hive.
    const Registry root(RegistryLocations{base.path() + "/victim", base.path() + "/unused"});
    ASSERT_TRUE(root.SetValue(Hive::LocalMachine, kKey, "AppPath", RegistryValue::String("/root")).ok());
    fs::copy_file(victim + "/machine.db", victim + "/user.db");
    std::ofstream(victim + "/empty");
  }

  // Makes a folder below the home folder as the account would have.
  void MakeOwnFolder(const std::string& path) const {
    // mkdir followed by chown gives the folder the owner and 0700 mode the account would have
    // given it.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(chown(path.c_str(), account->uid(), testing::kUnprivilegedId), 0);
  }

  // base comes first because the path members after it are built from base.path().
  testing::TempFolder base;
  const std::string home = base.path() + "/home";
  const std::string victim = base.path() + "/victim/registry";
  const std::string hiveFolder = home + "/.config/quorvane/registry";
  std::optional<TestAccount> account;
  testing::TempHives own;
  // registry is root's own Registry, with its own temporary hives, and reaches the account only
  // through Hive::Users.
  const Registry registry{own.locations};
};

// Only .config exists in advance, and the test widens it to 0755. The write must make quorvane and
// registry as the account with 0700, and user.db as the account in group kUnprivilegedId with
// 0600. It must leave .config's mode alone and leave no journal behind.
TEST_F(ForeignHiveTest, TheHiveIsMadeAndWrittenAsItsAccount) {
  // The account's own folder keeps its mode; what is made is the account's.
  MakeOwnFolder(home + "/.config");
  chmod((home + "/.config").c_str(), 0755);
  ASSERT_TRUE(
      registry.SetValue(Hive::Users, account->sid() + "\\" + kKey, "MsgBox", RegistryValue::String("false")).ok());

  // The 07777 mask removes the file-type bits, so it compares the permission bits together with
  // setuid, setgid and sticky.
  EXPECT_EQ(LinkStatus(home + "/.config").st_mode & 07777, 0755u);
  for (const std::string& folder : {home + "/.config/quorvane", hiveFolder}) {
    const struct stat info = LinkStatus(folder);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    EXPECT_EQ(info.st_uid, account->uid()) << folder;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
  }
  const struct stat file = LinkStatus(hiveFolder + "/user.db");
  EXPECT_TRUE(S_ISREG(file.st_mode));
  EXPECT_EQ(file.st_uid, account->uid());
  EXPECT_EQ(file.st_gid, static_cast<gid_t>(testing::kUnprivilegedId));
  EXPECT_EQ(file.st_mode & 07777, 0600u);
  EXPECT_FALSE(fs::exists(hiveFolder + "/user.db-journal"));

  EXPECT_EQ(registry.GetValue(Hive::Users, account->sid() + "\\software\\quorvane", "msgbox")->text, "false");
  // The value went to the account's hive file, not to root's own user hive.
  EXPECT_FALSE(fs::exists(own.locations.UserHivePath())) << "root's own hive is another file";
}

// Each case points a symlink into victim at one more step of the path. After the plant, the write
// must fail, and the read and the key creation, whose results are ignored, must leave every file
// in victim exactly as it was.
TEST_F(ForeignHiveTest, LinksPlantedInTheAccountsFoldersLeaveRootsFilesAlone) {
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  // The ASSERT inside the lambda returns only from the lambda, yet still marks the test as failed.
  const auto link = [](const std::string& target, const std::string& at) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
  };
  const auto ownFolders = [&] {
    MakeOwnFolder(home + "/.config");
    MakeOwnFolder(home + "/.config/quorvane");
  };
  // The account's own valid hive, made as root would have made it before.
  const auto ownHive = [&] {
    ownFolders();
    MakeOwnFolder(hiveFolder);
    // The copy of root's hive, given to the account, is a valid hive it owns, so the two journal
    // cases test only the journal link.
    fs::copy_file(victim + "/machine.db", hiveFolder + "/user.db");
    ASSERT_EQ(chown((hiveFolder + "/user.db").c_str(), account->uid(), testing::kUnprivilegedId), 0);
  };
  const Case cases[] = {
      {".config is root's folder", [&] { link(victim, home + "/.config"); }},
      {"the hive folder is root's folder",
       [&] {
         ownFolders();
         link(victim, hiveFolder);
       }},
      {"user.db is root's hive",
       [&] {
         ownFolders();
         MakeOwnFolder(hiveFolder);
         link(victim + "/machine.db", hiveFolder + "/user.db");
       }},
      {"the journal is root's empty file",
       [&] {
         ownHive();
         link(victim + "/empty", hiveFolder + "/user.db-journal");
       }},
      {"the journal is root's hive",
       [&] {
         ownHive();
         link(victim + "/machine.db", hiveFolder + "/user.db-journal");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all removes a symlink itself and does not follow it, so a planted link to victim
    // leaves victim's contents alone.
    fs::remove_all(home + "/.config");
    MakeVictim();
    c.plant();
    const auto before = Snapshot(victim);
    // The three entries are machine.db, user.db and empty, which confirms that planting the link
    // created nothing in victim.
    ASSERT_EQ(before.size(), 3u);

    EXPECT_FALSE(
        registry.SetValue(Hive::Users, account->sid() + "\\" + kKey, "MsgBox", RegistryValue::String("x")).ok());
    (void)registry.GetValue(Hive::Users, account->sid() + "\\" + kKey, "AppPath");
    (void)registry.CreateKey(Hive::Users, account->sid() + "\\Software\\Other");

    EXPECT_EQ(Snapshot(victim), before);
  }
}

// The test needs an account 65534 whose home folder does not exist, and it must not be running as
// that account. Writes must fail with a message naming the home folder, reads and opens must fail,
// and the home folder must still not exist afterwards.
TEST(ForeignHiveHomeTest, AMissingHomeFolderReadsAsAbsentAndRefusesWrites) {
  const passwd* nobody = getpwuid(testing::kUnprivilegedId);
  if (nobody == nullptr || nobody->pw_dir == nullptr || fs::exists(nobody->pw_dir) ||
      geteuid() == testing::kUnprivilegedId) {
    GTEST_SKIP() << "needs another account 65534 whose home folder does not exist";
  }
  const std::string home = nobody->pw_dir;
  testing::TempHives own;
  const Registry registry(own.locations);
  const std::string key = UserSid(testing::kUnprivilegedId) + "\\" + kKey;

  const Status written = registry.SetValue(Hive::Users, key, "MsgBox", RegistryValue::String("false"));
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().message.find("home folder " + home), std::string::npos) << written.error().message;
  EXPECT_NE(written.error().message.find("does not exist"), std::string::npos) << written.error().message;
  EXPECT_FALSE(registry.CreateKey(Hive::Users, key).ok());
  EXPECT_FALSE(registry.GetValue(Hive::Users, key, "MsgBox").ok());
  EXPECT_FALSE(registry.OpenKey(Hive::Users, key).ok());
  // No step, not even the failed ones, may have created the missing home folder.
  EXPECT_FALSE(fs::exists(home));
}

}  // namespace
}  // namespace quorvane::platform
