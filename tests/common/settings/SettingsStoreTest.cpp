/*
 * Exercises SettingsStore, a registry-like store whose hives are SQLite files in a temporary
 * folder supplied by TempHives. Each test gets a fresh fixture, writes and reads through the
 * store, and checks several behaviours: case folding of paths and names, the text length limit,
 * typed reads, key creation and deletion, subkey order, missing hives, and machine write rights.
 * PlantText goes straight to a hive file's key_values table to store text that the store itself
 * refuses to write.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "common/settings/SettingsStore.h"
#include "platform/registry/HiveNames.h"
#include "tests/platform/registry/RegistryTestSupport.h"

namespace quorvane {
namespace {

// Written in mixed case so that the lookups below with other casings resolve to the same key.
constexpr std::string_view kScheduler = "SOFTWARE\\Quorvane\\Velmora Scheduler";

class SettingsStoreTest : public ::testing::Test {
 protected:
  testing::TempHives hives;
  // Members are built in declaration order, so hives and its locations already exist when the
  // store is constructed from them.
  SettingsStore store{hives.locations};
};

// Joins piece times times; zero times gives an empty string. For example, a 3-byte sequence
// repeated 259 times gives 777 bytes, but only 259 units of text.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Replaces the text of every value of that (folded) name in the hive file.
bool PlantText(const std::string& hive, const std::string& folded, const std::string& text) {
  // The && chain stops at the first failing step, and it is true only if the update changed at
  // least one row. A name with no stored value therefore gives false, so callers must write the
  // value first.
  sqlite3* db = nullptr;
  sqlite3_stmt* update = nullptr;
  bool done =
      sqlite3_open(hive.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "UPDATE key_values SET data = ?1 WHERE folded = ?2", -1, &update, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(update, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
      sqlite3_bind_text(update, 2, folded.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
      sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) > 0;
  // Finalize and close run whether or not the chain succeeded; both accept the null handles left
  // by an early failure.
  sqlite3_finalize(update);
  sqlite3_close(db);
  return done;
}

// Lookups fold case in both the key path and the value name, yet the key keeps the spelling it was
// created with. The second write, with an upper-case path, overwrites the same value and adds no
// sibling key.
TEST_F(SettingsStoreTest, PathsAndNamesIgnoreCaseButKeepTheCaseOfCreation) {
  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, kScheduler, "Language", "rcger"));
  EXPECT_EQ(store.ReadString(Hive::CurrentUser, "software\\QUORVANE\\velmora scheduler", "LANGUAGE"), "rcger");

  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, "SOFTWARE\\QUORVANE\\VELMORA SCHEDULER", "language", "rcfre"));
  EXPECT_EQ(store.CountSubkeys(Hive::CurrentUser, "SOFTWARE\\Quorvane"), 1u);
  EXPECT_EQ(store.EnumerateSubkeys(Hive::CurrentUser, "software\\quorvane", 0), "Velmora Scheduler");
  EXPECT_EQ(store.ReadString(Hive::CurrentUser, kScheduler, "Language"), "rcfre");
}

// The limit counts 16-bit units, not bytes. For example, 258 'a' plus a 2-byte character is 260
// bytes but 259 units, so it fits. 129 four-byte characters at 2 units each, plus one 'a', gives
// 259 units and fits; 130 of them gives 260 units and does not.
TEST_F(SettingsStoreTest, TextLongerThanTheBufferReadsAsAbsent) {
  // 260 units with the terminator: 259 units of text is the most that fits.
  struct Case {
    const char* what;
    std::string text;
    bool readable;
  };
  const Case cases[] = {
      {"259 ASCII", std::string(259, 'a'), true},
      {"260 ASCII", std::string(260, 'a'), false},
      {"258 ASCII + e-acute (2 bytes, 1 unit)", std::string(258, 'a') + "\xC3\xA9", true},
      {"259 CJK (3 bytes, 1 unit each)", Repeat("\xE6\x97\xA5", 259), true},
      {"260 CJK", Repeat("\xE6\x97\xA5", 260), false},
      {"129 emoji (2 units each) + 1", Repeat("\xF0\x9F\x93\xBA", 129) + "a", true},
      {"130 emoji", Repeat("\xF0\x9F\x93\xBA", 130), false},
  };
  // The write must succeed exactly when the text is readable. For text that is too long, a short
  // value is written first so that PlantText has a row to overwrite under the folded name
  // "dbpath".
  for (const auto& c : cases) {
    // The registry refuses to store what no reader takes; a hive from
    // elsewhere may still hold it, so it is planted past the registry.
    EXPECT_EQ(store.WriteString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "DBPath", c.text), c.readable) << c.what;
    if (!c.readable) {
      ASSERT_TRUE(store.WriteString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "DBPath", "short"));
      ASSERT_TRUE(PlantText(hives.locations.MachineHivePath(), "dbpath", c.text)) << c.what;
    }
    // Text over the limit must read as absent, not as truncated, and the read with a default must
    // then return that default.
    const auto read = store.ReadString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "DBPath");
    if (c.readable) {
      EXPECT_EQ(read, c.text) << c.what;
    } else {
      EXPECT_FALSE(read) << c.what;
      EXPECT_EQ(store.ReadStringWithDefault(Hive::LocalMachine, "SOFTWARE\\Quorvane", "DBPath", "dflt"), "dflt")
          << c.what;
    }
  }
}

// ReadString tells empty text apart from an absent value, but ReadStringWithDefault treats both
// the same and returns the default.
TEST_F(SettingsStoreTest, AbsentAndEmptyTextBothGiveTheDefault) {
  EXPECT_EQ(store.ReadStringWithDefault(Hive::CurrentUser, kScheduler, "Language", "rcenu"), "rcenu");
  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, kScheduler, "Language", ""));
  EXPECT_EQ(store.ReadString(Hive::CurrentUser, kScheduler, "Language"), "");
  EXPECT_EQ(store.ReadStringWithDefault(Hive::CurrentUser, kScheduler, "Language", "rcenu"), "rcenu");
  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, kScheduler, "Language", "rcita"));
  EXPECT_EQ(store.ReadStringWithDefault(Hive::CurrentUser, kScheduler, "Language", "rcenu"), "rcita");
}

// The user hive is tried first, then the machine hive, then the default, and an empty string
// counts as absent at each level. For example, user "" and machine "/m/" gives "/m/", while user
// "/u/" wins over any machine value.
TEST_F(SettingsStoreTest, ReadStringUserFirstFallsBackOnAbsentOrEmpty) {
  constexpr std::string_view kIepg = "SOFTWARE\\Quorvane\\Common\\IEPG";
  struct Case {
    std::optional<std::string> user;
    std::optional<std::string> machine;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "dflt"}, {"", std::nullopt, "dflt"}, {"", "", "dflt"},
      {std::nullopt, "/m/", "/m/"},         {"", "/m/", "/m/"},         {"/u/", "/m/", "/u/"},
      {"/u/", std::nullopt, "/u/"},
  };
  for (const auto& c : cases) {
    // Both values are cleared so that a case cannot see the writes of the case before it. The
    // results are ignored because the value may not exist yet.
    store.DeleteValue(Hive::CurrentUser, kIepg, "Data Path");
    store.DeleteValue(Hive::LocalMachine, kIepg, "Data Path");
    if (c.user) {
      ASSERT_TRUE(store.WriteString(Hive::CurrentUser, kIepg, "Data Path", *c.user));
    }
    if (c.machine) {
      ASSERT_TRUE(store.WriteString(Hive::LocalMachine, kIepg, "Data Path", *c.machine));
    }
    EXPECT_EQ(store.ReadStringUserFirst(kIepg, "Data Path", "dflt"), c.expected)
        << c.user.value_or("<absent>") << " / " << c.machine.value_or("<absent>");
  }
}

// Reads check the stored type: the text "10" is not a DWORD, and the four bytes 0A 00 00 00 are
// not the DWORD 10, even though their contents match.
TEST_F(SettingsStoreTest, AValueOfAnotherTypeReadsAsAbsent) {
  ASSERT_TRUE(store.WriteString(Hive::CurrentUser, "K", "text", "10"));
  ASSERT_TRUE(store.WriteDword(Hive::CurrentUser, "K", "number", 10));
  ASSERT_TRUE(store.WriteBinary(Hive::CurrentUser, "K", "bytes", {0x0A, 0, 0, 0}));
  EXPECT_FALSE(store.ReadDword(Hive::CurrentUser, "K", "text"));
  EXPECT_FALSE(store.ReadDword(Hive::CurrentUser, "K", "bytes"));
  EXPECT_FALSE(store.ReadString(Hive::CurrentUser, "K", "number"));
  EXPECT_FALSE(store.ReadBinary(Hive::CurrentUser, "K", "number"));
  EXPECT_EQ(store.ReadDword(Hive::CurrentUser, "K", "number"), 10u);
  EXPECT_EQ(store.ReadBinary(Hive::CurrentUser, "K", "bytes"), (std::vector<std::uint8_t>{0x0A, 0, 0, 0}));
}

// EnsureKey creates every missing parent. Repeating it with another casing adds no second key, and
// a value write to a deep path also creates the keys above it.
TEST_F(SettingsStoreTest, EnsureKeyCreatesParentsAndWritesCreateTheirKey) {
  EXPECT_FALSE(store.KeyExists(Hive::LocalMachine, "SOFTWARE\\Velmora Plug-in"));
  ASSERT_TRUE(store.EnsureKey(Hive::LocalMachine, "SOFTWARE\\Velmora Plug-in\\Device"));
  EXPECT_TRUE(store.KeyExists(Hive::LocalMachine, "SOFTWARE"));
  EXPECT_TRUE(store.KeyExists(Hive::LocalMachine, "SOFTWARE\\Velmora Plug-in"));
  ASSERT_TRUE(store.EnsureKey(Hive::LocalMachine, "software\\velmora plug-in\\device"));
  EXPECT_EQ(store.CountSubkeys(Hive::LocalMachine, "SOFTWARE\\Velmora Plug-in"), 1u);

  ASSERT_TRUE(store.WriteDword(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Velmora Scheduler\\ScheduleMonitor",
                               "WindowPosLeft", 10));
  EXPECT_TRUE(store.KeyExists(Hive::CurrentUser, "SOFTWARE\\Quorvane"));
}

// Indexes follow name order with case ignored, compared character by character. So "Box 10" comes
// before "box 2" because '1' < '2', not by number. An index past the end, or a missing parent,
// reads as absent.
TEST_F(SettingsStoreTest, SubkeysEnumerateByIndexInNameOrderIgnoringCase) {
  for (const char* name : {"Satellite", "cable", "Antenna", "box 2", "Box 10"}) {
    ASSERT_TRUE(store.EnsureKey(Hive::CurrentUser, std::string("SOFTWARE\\Quorvane\\Device\\") + name));
  }
  const char* expected[] = {"Antenna", "Box 10", "box 2", "cable", "Satellite"};
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(store.EnumerateSubkeys(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device", i), expected[i]);
  }
  EXPECT_FALSE(store.EnumerateSubkeys(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device", 5));
  EXPECT_FALSE(store.EnumerateSubkeys(Hive::CurrentUser, "SOFTWARE\\Missing", 0));
  EXPECT_EQ(store.CountSubkeys(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device"), 5u);
}

// Deleting a key that still has a subkey fails and leaves its data in place. The delete matches
// the name with case ignored, and a second delete of a gone key returns false.
TEST_F(SettingsStoreTest, DeleteKeyOnlyRemovesAKeyWithoutSubkeys) {
  ASSERT_TRUE(store.WriteDword(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device\\Cable", "Digital", 1));
  EXPECT_FALSE(store.DeleteKey(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device"));
  EXPECT_EQ(store.ReadDword(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device\\Cable", "Digital"), 1u);
  EXPECT_TRUE(store.DeleteKey(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device\\CABLE"));
  EXPECT_FALSE(store.KeyExists(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device\\Cable"));
  EXPECT_TRUE(store.DeleteKey(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device"));
  EXPECT_FALSE(store.DeleteKey(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device"));
}

// None of these hives has a file yet: every read must come back absent or give the default. The
// final check proves that reading never creates a hive file.
TEST_F(SettingsStoreTest, ReadsOfMissingHivesAreAbsentAndCreateNoFile) {
  EXPECT_FALSE(store.ReadString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath"));
  EXPECT_FALSE(store.ReadDword(Hive::CurrentUser, "SOFTWARE\\Quorvane\\Device", "Count"));
  EXPECT_FALSE(store.KeyExists(Hive::ClassesRoot, ".tvpi"));
  EXPECT_FALSE(store.CountSubkeys(Hive::CurrentUser, "SOFTWARE"));
  // The Users hive is reached through the SID of the current effective user id as the first part
  // of the path.
  EXPECT_FALSE(store.ReadString(Hive::Users, platform::UserSid(geteuid()) + "\\SOFTWARE\\Quorvane\\Device", "Device"));
  EXPECT_EQ(store.ReadStringWithDefault(Hive::LocalMachine, kScheduler, "LangPath", "C:\\TeskTV"), "C:\\TeskTV");
  EXPECT_TRUE(std::filesystem::is_empty(hives.folder.path()));
}

// The lambda returns 0 on success, or 1 to 5 to name the first step that misbehaved. Machine-hive
// writes, key creation and deletes must fail; machine reads and current-user writes must still
// work. Afterwards, the value is unchanged and no key was created.
TEST_F(SettingsStoreTest, WritesWithoutMachineRightsGiveFalse) {
  ASSERT_TRUE(store.WriteString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", "/opt/bin"));
  const int result = testing::RunWithoutMachineWriteRights(hives, [&] {
    const SettingsStore other(hives.locations);
    if (other.WriteString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", "/evil")) return 1;
    if (other.EnsureKey(Hive::LocalMachine, "SOFTWARE\\Quorvane\\Device")) return 2;
    if (other.DeleteValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath")) return 3;
    if (other.ReadString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath") != "/opt/bin") return 4;
    if (!other.WriteString(Hive::CurrentUser, "SOFTWARE\\Quorvane", "MsgBox", "false")) return 5;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(store.ReadString(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath"), "/opt/bin");
  EXPECT_FALSE(store.KeyExists(Hive::LocalMachine, "SOFTWARE\\Quorvane\\Device"));
}

}  // namespace
}  // namespace quorvane
