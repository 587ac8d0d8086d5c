/*
 * Checks Registry against temporary hive files. Results are judged through its own calls and also
 * from outside: rows are counted with the sqlite3 library, file modes are read with stat, and the
 * sqlite3 shell is run. Each RegistryTest gets fresh locations from TempHives and a Registry built
 * on them, so no test sees another's data. HiveNamesTest checks root-name and SID parsing on its
 * own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/registry/HiveNames.h"
#include "platform/registry/KeyPath.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestSupport.h"

namespace quorvane::platform {
namespace {

using testing::TempHives;

class RegistryTest : public ::testing::Test {
 protected:
  TempHives hives;
  // Declared after hives because members are built in declaration order; moved above it, the
  // constructor would read locations not yet built.
  Registry registry{hives.locations};

  std::string MachineHive() const { return hives.locations.MachineHivePath(); }
};

// Keeps only the permission bits, so a regular file's 0100644 becomes 0644; a failed stat is
// reported as a test failure naming the path.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Counts rows with the sqlite3 library itself, outside the registry code.
long CountRows(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  // Opened read-only and without the create flag, so counting never makes or changes the file it
  // checks.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  // Stays -1 when the statement fails to prepare or yields no row, so a broken query never equals
  // an expected count.
  long count = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    count = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

// Gathers the command's whole standard output in 512-byte pieces. An empty result means popen
// failed or nothing was printed, and the exit status is ignored.
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

TEST_F(RegistryTest, ValuesComeBackByteExact) {
  // Length 3 is passed so the string keeps the NUL and the b after it instead of ending at the
  // NUL.
  const std::string withNul("a\0b", 3);
  const RegistryValue values[] = {
      RegistryValue::String(""),
      RegistryValue::String(withNul),
      RegistryValue::String("Grüße \xE2\x82\xAC \xF0\x9F\x93\xBA"),
      RegistryValue::Dword(0),
      RegistryValue::Dword(0xFFFFFFFFu),
      RegistryValue::Binary({}),
      RegistryValue::Binary({0x00, 0xFF, 0x10, 0x00}),
  };
  int n = 0;
  for (const auto& value : values) {
    const std::string name = "v" + std::to_string(n++);
    ASSERT_TRUE(registry.SetValue(Hive::CurrentUser, "SOFTWARE\\Test", name, value).ok()) << name;
  }
  n = 0;
  for (const auto& value : values) {
    const std::string name = "v" + std::to_string(n++);
    auto read = registry.GetValue(Hive::CurrentUser, "SOFTWARE\\Test", name);
    ASSERT_TRUE(read.ok()) << name;
    EXPECT_EQ(*read, value) << name;
  }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/a")).ok());
  // The second write reaches the same key and value through other casing. The text becomes /b, but
  // the stored names keep the first write's spelling.
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "software\\QUORVANE", "APPPATH", RegistryValue::String("/b")).ok());

  auto key = registry.OpenKey(Hive::LocalMachine, "Software\\quorvane");
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->path(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane");
  auto values = key->Values();
  ASSERT_TRUE(values.ok());
  ASSERT_EQ(values->size(), 1u);
  EXPECT_EQ((*values)[0].name, "AppPath");
  EXPECT_EQ((*values)[0].value.text, "/b");

  // Folding covers letters beyond ASCII.
  ASSERT_TRUE(registry.CreateKey(Hive::LocalMachine, "SOFTWARE\\ÄRGER").ok());
  EXPECT_TRUE(registry.OpenKey(Hive::LocalMachine, "software\\ärger").ok());
  // Rows with parent 0 are left out. The three others are SOFTWARE, Quorvane and ÄRGER, so no
  // differently cased spelling added a key.
  EXPECT_EQ(CountRows(MachineHive(), "SELECT count(*) FROM keys WHERE parent <> 0"), 3);
}

TEST_F(RegistryTest, HklmAndHkcrAreSeparateRootsOfTheMachineHive) {
  // LocalMachine and ClassesRoot sit in one machine hive file but hold separate trees, so the
  // empty-named value of .tvpi differs under each.
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, ".tvpi", "", RegistryValue::String("machine")).ok());
  ASSERT_TRUE(registry.SetValue(Hive::ClassesRoot, ".tvpi", "", RegistryValue::String("classes")).ok());
  EXPECT_EQ(registry.GetValue(Hive::LocalMachine, ".tvpi", "")->text, "machine");
  EXPECT_EQ(registry.GetValue(Hive::ClassesRoot, ".TVPI", "")->text, "classes");
  EXPECT_FALSE(std::filesystem::exists(hives.locations.UserHivePath()));
}

TEST_F(RegistryTest, HkeyUsersReachesTheRunningUsersHive) {
  ASSERT_TRUE(
      registry.SetValue(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device", "Device", RegistryValue::String("Box")).ok());
  // HKEY_USERS takes the running user's SID as its first segment. The rest of the path matches
  // ignoring case, and the key reports its stored spelling.
  const std::string path = UserSid(geteuid()) + "\\software\\quorvane\\device";
  auto key = registry.OpenKey(Hive::Users, path);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->path(), "HKEY_USERS\\" + UserSid(geteuid()) + "\\SOFTWARE\\Quorvane\\Device");
  EXPECT_EQ(key->GetValue("Device")->text, "Box");

  // An empty path, a SID not of the S-1-22-1- form and one with a non-numeric tail all fail to
  // open.
  EXPECT_FALSE(registry.OpenKey(Hive::Users, "").ok());
  EXPECT_FALSE(registry.OpenKey(Hive::Users, "S-1-5-21-1\\SOFTWARE").ok());
  EXPECT_FALSE(registry.OpenKey(Hive::Users, "S-1-22-1-x\\SOFTWARE").ok());
}

// Every read targets a hive that does not exist yet; each must fail and leave the temporary folder
// empty.
TEST_F(RegistryTest, ReadingMissingHivesCreatesNothing) {
  EXPECT_FALSE(registry.OpenKey(Hive::LocalMachine, "SOFTWARE").ok());
  EXPECT_FALSE(registry.GetValue(Hive::CurrentUser, "SOFTWARE", "x").ok());
  EXPECT_FALSE(registry.OpenKey(Hive::Users, UserSid(geteuid()) + "\\SOFTWARE").ok());
  EXPECT_TRUE(std::filesystem::is_empty(hives.folder.path()));
}

TEST_F(RegistryTest, NewHiveFilesGetFixedPermissionsWhateverTheUmask) {
  // umask returns the old mask so it can be restored afterwards; otherwise later tests would
  // create files under 077.
  const mode_t previous = umask(0);
  ASSERT_TRUE(registry.CreateKey(Hive::LocalMachine, "SOFTWARE").ok());
  ASSERT_TRUE(registry.CreateKey(Hive::CurrentUser, "SOFTWARE").ok());
  umask(077);
  // Fresh locations, so a machine hive is first created under umask 077; the fixture's hive was
  // already made under 0.
  TempHives other;
  ASSERT_TRUE(Registry(other.locations).CreateKey(Hive::LocalMachine, "SOFTWARE").ok());
  umask(previous);

  EXPECT_EQ(ModeOf(MachineHive()), 0644u);
  EXPECT_EQ(ModeOf(hives.locations.machineDir + "/registry"), 0755u);
  EXPECT_EQ(ModeOf(hives.locations.machineDir), 0755u);
  EXPECT_EQ(ModeOf(hives.locations.UserHivePath()), 0600u);
  EXPECT_EQ(ModeOf(hives.locations.userConfigDir + "/quorvane/registry"), 0700u);
  EXPECT_EQ(ModeOf(other.locations.MachineHivePath()), 0644u);
}

TEST_F(RegistryTest, SubkeysEnumerateByNameIgnoringCase) {
  // Names are created in mixed order and case. Enumeration must sort them ignoring case, and
  // SubkeyName(i) must follow that same order.
  for (const char* name : {"gamma", "Beta", "alpha", "Delta", "beta2"}) {
    ASSERT_TRUE(registry.CreateKey(Hive::CurrentUser, std::string("Device\\") + name).ok());
  }
  auto key = registry.OpenKey(Hive::CurrentUser, "Device");
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(*key->SubkeyCount(), 5u);
  const std::vector<std::string> expected{"alpha", "Beta", "beta2", "Delta", "gamma"};
  EXPECT_EQ(*key->SubkeyNames(), expected);
  for (std::uint32_t i = 0; i < expected.size(); ++i) EXPECT_EQ(*key->SubkeyName(i), expected[i]);
  // Index 5 is one past the last of five subkeys.
  EXPECT_FALSE(key->SubkeyName(5).ok());
}

TEST_F(RegistryTest, DeleteKeyRefusesSubkeysAndRootsWhileDeleteTreeLeavesNoRows) {
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "A\\B\\C", "v", RegistryValue::Dword(1)).ok());
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "A\\B", "w", RegistryValue::Dword(2)).ok());
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "Other", "keep", RegistryValue::Dword(3)).ok());

  // DeleteKey refuses A\\B because it still has the subkey C, and C survives the attempt.
  EXPECT_FALSE(registry.DeleteKey(Hive::LocalMachine, "A\\B").ok());
  EXPECT_TRUE(registry.OpenKey(Hive::LocalMachine, "A\\B\\C").ok());
  // Neither call may remove a root, whether named by an empty path or by a lone separator.
  EXPECT_FALSE(registry.DeleteKey(Hive::LocalMachine, "").ok());
  EXPECT_FALSE(registry.DeleteTree(Hive::LocalMachine, "\\").ok());

  // Lowercase a still finds A. The whole tree goes, leaving only Other's key row and its value
  // keep.
  EXPECT_TRUE(registry.DeleteTree(Hive::LocalMachine, "a").ok());
  EXPECT_FALSE(registry.OpenKey(Hive::LocalMachine, "A").ok());
  EXPECT_EQ(CountRows(MachineHive(), "SELECT count(*) FROM key_values"), 1);
  EXPECT_EQ(CountRows(MachineHive(), "SELECT count(*) FROM keys WHERE parent <> 0"), 1);
}

TEST_F(RegistryTest, HandleOfADeletedKeyWritesNothing) {
  auto stale = registry.CreateKey(Hive::CurrentUser, "Gone");
  ASSERT_TRUE(stale.ok());
  ASSERT_TRUE(registry.DeleteKey(Hive::CurrentUser, "Gone").ok());
  ASSERT_TRUE(registry.CreateKey(Hive::CurrentUser, "Gone").ok());

  // Writes through the old handle fail rather than landing in the new Gone, which therefore holds
  // no value.
  EXPECT_FALSE(stale->SetValue("v", RegistryValue::Dword(1)).ok());
  EXPECT_FALSE(stale->CreateSubkey("child").ok());
  EXPECT_FALSE(registry.GetValue(Hive::CurrentUser, "Gone", "v").ok());
  EXPECT_EQ(CountRows(hives.locations.UserHivePath(), "SELECT count(*) FROM key_values"), 0);
}

TEST_F(RegistryTest, InvalidNamesAreRefused) {
  // Key names allow at most 255 characters: 256 fails and 255 succeeds.
  EXPECT_FALSE(registry.CreateKey(Hive::CurrentUser, std::string(256, 'k')).ok());
  EXPECT_TRUE(registry.CreateKey(Hive::CurrentUser, std::string(255, 'k')).ok());
  EXPECT_FALSE(registry.SetValue(Hive::CurrentUser, "K", std::string("a\0b", 3), RegistryValue::Dword(1)).ok());
  // An empty path opens the CurrentUser root itself, here with read access only.
  auto key = registry.OpenKey(Hive::CurrentUser, "", KeyAccess::Read);
  ASSERT_TRUE(key.ok());
  EXPECT_FALSE(key->SetValue("x", RegistryValue::Dword(1)).ok()) << "a key opened for reading is not written";
}

// What the registry stores must export and import unchanged, so no writer
// can store a name with a line break, text a reader's buffer cannot hold,
// bytes that are not UTF-8, or keys deeper than a reader follows.
TEST_F(RegistryTest, WhatCannotTravelIsRefusedAtTheWrite) {
  // 129 four-byte sequences make 258 UTF-16 units. Adding x gives 259, which is stored; one more
  // sequence makes 260, which is refused below.
  std::string emoji;
  for (int i = 0; i < 129; ++i) emoji += "\xF0\x9F\x93\xBA";  // two UTF-16 units each
  std::string deep;
  for (std::size_t i = 0; i < kMaxKeyDepth; ++i) deep += "k\\";
  const std::string sid = UserSid(geteuid());

  ASSERT_TRUE(registry.SetValue(Hive::CurrentUser, "Fine", "text", RegistryValue::String(emoji + "x")).ok());
  // 259 ASCII characters are stored too, while the 516-byte emoji text was accepted, so the limit
  // counts UTF-16 units, not bytes.
  ASSERT_TRUE(registry.SetValue(Hive::CurrentUser, "Fine", "ascii", RegistryValue::String(std::string(259, 'a'))).ok());
  ASSERT_TRUE(registry.SetValue(Hive::CurrentUser, "Fine ", "name with blanks \t", RegistryValue::Dword(1)).ok());
  auto deepest = registry.CreateKey(Hive::CurrentUser, deep);
  ASSERT_TRUE(deepest.ok()) << deepest.error().message;
  EXPECT_EQ(deepest->depth(), kMaxKeyDepth);
  // The SID segment does not count toward depth and leads to the running user's own hive, so this
  // reuses the existing chain and adds no rows.
  ASSERT_TRUE(registry.CreateKey(Hive::Users, sid + "\\" + deep).ok()) << "the identifier is not a level";
  auto shallow = registry.CreateKey(Hive::CurrentUser, "a\\b");
  ASSERT_TRUE(shallow.ok());

  struct Case {
    const char* what;
    std::function<Status()> write;
  };
  // Builds a case writing value as text to Bad; value is copied into the returned lambda so it
  // outlives this call.
  const auto text = [&](std::string value) {
    return [&, value] { return registry.SetValue(Hive::CurrentUser, "Bad", "v", RegistryValue::String(value)); };
  };
  const Case cases[] = {
      {"key name with a line feed", [&] { return Status(registry.CreateKey(Hive::CurrentUser, "a\nb").error()); }},
      {"key name with a carriage return",
       [&] { return registry.SetValue(Hive::CurrentUser, "a\rb", "v", RegistryValue::Dword(1)); }},
      {"key name not UTF-8", [&] { return Status(registry.CreateKey(Hive::CurrentUser, "\xC3\x28").error()); }},
      {"subkey name with a line feed", [&] { return Status(shallow->CreateSubkey("c\n").error()); }},
      {"value name with a line feed",
       [&] { return registry.SetValue(Hive::CurrentUser, "Bad", "v\n", RegistryValue::Dword(1)); }},
      {"value name not UTF-8", [&] { return shallow->SetValue("\xFF", RegistryValue::Dword(1)); }},
      {"value name of 16384 units",
       [&] { return registry.SetValue(Hive::CurrentUser, "Bad", std::string(16384, 'n'), RegistryValue::Dword(1)); }},
      {"text of 260 units", text(std::string(260, 'a'))},
      {"text of 260 units in pairs", text(emoji + "\xF0\x9F\x93\xBA")},
      {"text not UTF-8", text("ab\xC3")},
      {"text with an encoded surrogate", text("\xED\xA0\x80")},
      {"text through an open key",
       [&] { return shallow->SetValue("v", RegistryValue::String(std::string(300, 'a'))); }},
      {"key 513 levels deep", [&] { return Status(registry.CreateKey(Hive::CurrentUser, deep + "k").error()); }},
      {"key 513 levels deep below a deep key", [&] { return Status(deepest->CreateSubkey("k").error()); }},
      {"value 513 levels deep",
       [&] { return registry.SetValue(Hive::CurrentUser, deep + "k", "v", RegistryValue::Dword(1)); }},
      {"key 513 levels deep in a transaction",
       [&] {
         // An over-deep key inside a transaction must fail at CreateKey; if it got through,
         // Commit's status is what the case reports.
         auto transaction = registry.BeginTransaction(Hive::CurrentUser, "");
         if (!transaction) return Status(transaction.error());
         auto key = transaction->CreateKey(Hive::CurrentUser, deep + "k");
         if (!key) return Status(key.error());
         return transaction->Commit();
       }},
  };
  // Each case must fail; one that succeeded would add rows and upset the counts that follow.
  for (const auto& c : cases) EXPECT_FALSE(c.write().ok()) << c.what;

  EXPECT_FALSE(registry.OpenKey(Hive::CurrentUser, "Bad").ok());
  // Three values: text and ascii under Fine, and the one under Fine with a trailing blank.
  EXPECT_EQ(CountRows(hives.locations.UserHivePath(), "SELECT count(*) FROM key_values"), 3);
  EXPECT_EQ(CountRows(hives.locations.UserHivePath(), "SELECT count(*) FROM keys WHERE parent <> 0"),
            static_cast<long>(2 + kMaxKeyDepth + 2))
      << "Fine, Fine with a blank, one deep chain (the own hive through HKEY_USERS too), a\\b";
  EXPECT_EQ(registry.GetValue(Hive::CurrentUser, "fine", "TEXT")->text, emoji + "x");
}

TEST_F(RegistryTest, TransactionChangesAppearTogetherOrNotAtAll) {
  {
    // A transaction begun on LocalMachine may also write under ClassesRoot, since both are roots
    // of the machine hive file; CurrentUser lives in another file and is refused.
    auto transaction = registry.BeginTransaction(Hive::LocalMachine, "");
    ASSERT_TRUE(transaction.ok());
    auto key = transaction->CreateKey(Hive::ClassesRoot, ".tvpi");
    ASSERT_TRUE(key.ok());
    ASSERT_TRUE(key->SetValue("", RegistryValue::String("TitanTV")).ok());
    EXPECT_FALSE(transaction->CreateKey(Hive::CurrentUser, "X").ok()) << "another hive file";
    // Dropped without Commit.
  }
  EXPECT_FALSE(registry.OpenKey(Hive::ClassesRoot, ".tvpi").ok());

  auto transaction = registry.BeginTransaction(Hive::ClassesRoot, "");
  ASSERT_TRUE(transaction.ok());
  auto key = transaction->CreateKey(Hive::ClassesRoot, ".tvpi");
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE(key->SetValue("", RegistryValue::String("TitanTV")).ok());
  // A failed step inside the transaction undoes only itself.
  EXPECT_FALSE(transaction->DeleteTree(Hive::LocalMachine, "Missing").ok());
  ASSERT_TRUE(transaction->CreateKey(Hive::LocalMachine, "SOFTWARE\\Quorvane").ok());
  // Commit publishes the ClassesRoot key with its value and the LocalMachine key together, even
  // after the refused DeleteTree.
  ASSERT_TRUE(transaction->Commit().ok());
  EXPECT_EQ(registry.GetValue(Hive::ClassesRoot, ".tvpi", "")->text, "TitanTV");
  EXPECT_TRUE(registry.OpenKey(Hive::LocalMachine, "SOFTWARE\\Quorvane").ok());
}

TEST_F(RegistryTest, AHiveWithoutWriteRightsOpensForReadingOnly) {
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/x")).ok());
  // Each nonzero return names the first failed check: write open, set, create, delete, and then
  // the case-insensitive read that must still see /x.
  const int result = testing::RunWithoutMachineWriteRights(hives, [&] {
    const Registry other(hives.locations);
    if (other.OpenKey(Hive::LocalMachine, "SOFTWARE\\Quorvane", KeyAccess::Write)) return 1;
    if (other.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/y"))) return 2;
    if (other.CreateKey(Hive::ClassesRoot, ".tvpi")) return 3;
    if (other.DeleteTree(Hive::LocalMachine, "SOFTWARE")) return 4;
    auto read = other.GetValue(Hive::LocalMachine, "SOFTWARE\\quorvane", "apppath");
    if (!read || read->text != "/x") return 5;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(registry.GetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath")->text, "/x");
  // No rollback journal remains beside the hive, so the refused writes left nothing behind.
  EXPECT_FALSE(std::filesystem::exists(MachineHive() + "-journal"));
}

TEST_F(RegistryTest, TheSqliteShellOpensAHiveFile) {
  ASSERT_TRUE(
      registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/usr/bin")).ok());
  const std::string quoted = "'" + MachineHive() + "'";
  const std::string tables = RunCommand("sqlite3 " + quoted + " .tables 2>&1");
  EXPECT_NE(tables.find("keys"), std::string::npos) << tables;
  EXPECT_NE(tables.find("key_values"), std::string::npos) << tables;
  // The value is found by its folded name apppath and printed as plain text.
  EXPECT_EQ(RunCommand("sqlite3 " + quoted + " \"SELECT data FROM key_values WHERE folded = 'apppath'\" 2>&1"),
            "/usr/bin\n");
}

// Root names match ignoring case in short and long forms, HKCC is not one, and a trailing
// separator is dropped. A SID with a lowercase s still parses. An empty or zero-padded uid,
// non-digits, another sub-authority or an out-of-range number are refused.
TEST(HiveNamesTest, RootsAndSids) {
  EXPECT_EQ(ParseRootKeyName("hklm"), Hive::LocalMachine);
  EXPECT_EQ(ParseRootKeyName("HKEY_Classes_Root"), Hive::ClassesRoot);
  EXPECT_EQ(ParseRootKeyName("HKU"), Hive::Users);
  EXPECT_FALSE(ParseRootKeyName("HKCC"));
  auto full = ParseFullKeyPath("HKCU\\Software\\Quorvane\\");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->hive, Hive::CurrentUser);
  EXPECT_EQ(full->path, "Software\\Quorvane");
  EXPECT_FALSE(ParseFullKeyPath("HKEY_FOO\\x").ok());

  EXPECT_EQ(UserSid(1000), "S-1-22-1-1000");
  EXPECT_EQ(ParseUserSid("s-1-22-1-1000"), uid_t{1000});
  for (const char* bad : {"S-1-22-1-", "S-1-22-1-01", "S-1-22-1-12a", "S-1-22-2-5", "S-1-22-1-99999999999"}) {
    EXPECT_FALSE(ParseUserSid(bad)) << bad;
  }
}

}  // namespace
}  // namespace quorvane::platform
