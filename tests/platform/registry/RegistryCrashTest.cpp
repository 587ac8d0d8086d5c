// A writer killed inside a transaction leaves the hive file half changed and
// a journal beside it. Readers still see the last committed state: those
// that may write roll the journal back, those that may not read around it
// and leave both files alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestSupport.h"

namespace quorvane::platform {
namespace {

constexpr const char* kKey = "SOFTWARE\\Quorvane";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Begins a transaction, changes committed values, writes more than SQLite's
// page cache holds (so changed pages reach the file before any commit),
// reports through `ready` and waits to be killed.
[[noreturn]] void WriteUntilKilled(const RegistryLocations& locations, int ready) {
  const Registry registry(locations);
  auto transaction = registry.BeginTransaction(Hive::LocalMachine, kKey);
  if (!transaction) _exit(1);
  auto key = transaction->CreateKey(Hive::LocalMachine, kKey);
  if (!key || !key->SetValue("AppPath", RegistryValue::String("/half")) ||
      !key->SetValue("CountDownSec", RegistryValue::Dword(99))) {
    _exit(2);
  }
  auto bulk = transaction->CreateKey(Hive::LocalMachine, "SOFTWARE\\Bulk");
  if (!bulk) _exit(3);
  const std::vector<std::uint8_t> bytes(64 * 1024, 0xAB);
  for (int i = 0; i < 128; ++i) {
    if (!bulk->SetValue("v" + std::to_string(i), RegistryValue::Binary(bytes))) _exit(4);
  }
  if (write(ready, "x", 1) != 1) _exit(5);
  for (;;) pause();
}

// 0 when the hive shows exactly the committed values.
int CommittedValuesSeen(const Registry& registry) {
  auto app = registry.GetValue(Hive::LocalMachine, kKey, "AppPath");
  if (!app || app->text != "/old") return 10;
  auto countDown = registry.GetValue(Hive::LocalMachine, kKey, "countdownsec");
  if (!countDown || countDown->dword != 60) return 11;
  if (registry.OpenKey(Hive::LocalMachine, "SOFTWARE\\Bulk")) return 12;
  auto key = registry.OpenKey(Hive::LocalMachine, kKey);
  if (!key || key->Values()->size() != 2) return 13;
  return 0;
}

TEST(RegistryCrashTest, ReadersSeeTheLastCommitAfterAWriterDiedMidTransaction) {
  testing::TempHives hives;
  const Registry registry(hives.locations);
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, kKey, "AppPath", RegistryValue::String("/old")).ok());
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, kKey, "CountDownSec", RegistryValue::Dword(60)).ok());
  const std::string hive = hives.locations.MachineHivePath();
  const std::string journal = hive + "-journal";
  const std::string committed = ReadBytes(hive);

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(ready[0]);
    WriteUntilKilled(hives.locations, ready[1]);
  }
  close(ready[1]);
  char byte = 0;
  const bool wrote = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(wrote) << "the writer failed before it was killed, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status));

  // What the dead writer left: a changed file and the journal that undoes it.
  ASSERT_TRUE(std::filesystem::exists(journal));
  ASSERT_GT(std::filesystem::file_size(journal), 0u);
  const std::string halfWritten = ReadBytes(hive);
  ASSERT_NE(halfWritten, committed) << "no uncommitted page reached the file; the test proves nothing";

  // A reader without write rights (uid 65534 as root; read-only file and
  // folder otherwise) reads around the journal and touches neither file.
  EXPECT_EQ(
      testing::RunWithoutMachineWriteRights(hives, [&] { return CommittedValuesSeen(Registry(hives.locations)); }), 0);
  EXPECT_EQ(ReadBytes(hive), halfWritten);
  EXPECT_TRUE(std::filesystem::exists(journal));

  // A reader that may write rolls the journal back for everyone.
  EXPECT_EQ(CommittedValuesSeen(registry), 0);
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(
      testing::RunWithoutMachineWriteRights(hives, [&] { return CommittedValuesSeen(Registry(hives.locations)); }), 0);

  // And the hive takes new commits as before.
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, kKey, "AppPath", RegistryValue::String("/new")).ok());
  EXPECT_EQ(registry.GetValue(Hive::LocalMachine, kKey, "AppPath")->text, "/new");
}

}  // namespace
}  // namespace quorvane::platform
