// Registration from the command line: the class keys, the activation file,
// and for a service the unit and the bus policy, all in temporary folders.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "interface/bus/ScheduleProgramBus.h"
#include "platform/registry/Registry.h"
#include "service/host/CServiceModule.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {
namespace {

using platform::Hive;
using TESKTV::SERVICE::CServiceModule;
using TESKTV::SERVICE::ModuleSwitch;
using TESKTV::SERVICE::ParseSwitch;

// Each row pairs an argument list with the switch ParseSwitch should find. A switch must start
// with '-' or '/' and match the whole word in any case, so "RegServer" without a sign and
// "-RegServerX" find nothing. The three-argument row shows that a plain word and an unrelated
// switch ahead of the switch do not stop it from being found. An empty list finds nothing.
TEST(ModuleSwitchTest, SwitchesAfterDashOrSlashIgnoringCase) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<ModuleSwitch> expected;
  } cases[] = {
      {{"-RegServer"}, ModuleSwitch::kRegServer},
      {{"/regserver"}, ModuleSwitch::kRegServer},
      {{"-SERVICE"}, ModuleSwitch::kService},
      {{"/Service"}, ModuleSwitch::kService},
      {{"-UnregServer"}, ModuleSwitch::kUnregServer},
      {{"/UNREGSERVER"}, ModuleSwitch::kUnregServer},
      {{"x", "-Embedding", "/unregserver"}, ModuleSwitch::kUnregServer},
      {{"RegServer"}, std::nullopt},
      {{"-RegServerX"}, std::nullopt},
      {{}, std::nullopt},
  };
  // The failure message names the last argument so a failing row can be told apart; the empty row
  // prints nothing, since back() on an empty vector is not allowed.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSwitch(c.arguments), c.expected) << (c.arguments.empty() ? "" : c.arguments.back());
  }
}

class RegistrationTest : public ::testing::Test {
 protected:
  // Every location the program reads or writes is pointed into this test's temporary folder,
  // overwriting any value already set, and the tests then look for the written keys and files
  // under these folders. INVOCATION_ID, which systemd sets for the processes of a unit, is removed
  // so that the environment looks like that of a process started by hand.
  void SetUp() override {
    ::setenv("QUORVANE_MACHINE_DIR", (folder_.path() + "/machine").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_.path() + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_.path() + "/config").c_str(), 1);
    ::setenv("QUORVANE_SYSTEM_ROOT", (folder_.path() + "/root").c_str(), 1);
    ::unsetenv("INVOCATION_ID");
    // The program under test comes from the environment. Registration is expected to write this
    // same path as the LocalServer32 value and as the Exec line.
    executable_ = std::getenv("QUORVANE_WAKEWARD");
  }

  // Builds a module from this process's environment, and so from the folders SetUp chose, with
  // only the executable swapped for the program under test. Its checks then look at the same
  // registry and unit folders the child processes wrote to.
  CServiceModule Module() const {
    auto environment = CServiceModule::Environment::FromProcess();
    environment->executable = executable_;
    return CServiceModule(std::move(*environment));
  }

  // An absent value reads as "<missing>" rather than "", so an expectation can tell an absent
  // value from an empty one. The default empty name reads the value the key itself carries.
  std::string Text(Hive hive, const std::string& path, const std::string& name = "") const {
    auto value = platform::Registry().GetValue(hive, path, name);
    return value ? value->text : "<missing>";
  }

  // Reads the whole file into a string. A file that cannot be opened gives an empty string, which
  // fails the equality and find checks instead of throwing.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string File(const std::string& relative) const { return folder_.path() + "/" + relative; }

  TempDir folder_;
  std::string executable_;
};

// Registry paths use backslashes, as the program's keys do, so the class and application keys are
// built the same way.
const std::string kClsidKey = std::string("CLSID\\") + automation::kClsid;
const std::string kAppIdKey = std::string("AppID\\") + automation::kAppId;

// /RegServer alone registers a plain per-user server. The activation file goes under
// XDG_DATA_HOME, there is no systemd unit and no LocalService value, and the module still chooses
// the plain-process role.
TEST_F(RegistrationTest, RegServerWritesTheClassKeysAndTheSessionActivationFile) {
  const RunResult result = RunProgram({executable_, "/RegServer"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  EXPECT_EQ(Text(Hive::ClassesRoot, kAppIdKey), "Wakeward");
  EXPECT_EQ(Text(Hive::ClassesRoot, "AppID\\Wakeward.EXE", "AppID"), automation::kAppId);
  EXPECT_EQ(Text(Hive::ClassesRoot, "Wakeward.ScheduleProgram.1"), "ScheduleProgram Class");
  EXPECT_EQ(Text(Hive::ClassesRoot, "Wakeward.ScheduleProgram.1\\CLSID"), automation::kClsid);
  EXPECT_EQ(Text(Hive::ClassesRoot, "Wakeward.ScheduleProgram\\CurVer"), "Wakeward.ScheduleProgram.1");
  EXPECT_EQ(Text(Hive::ClassesRoot, kClsidKey + "\\LocalServer32"), executable_);
  EXPECT_EQ(Text(Hive::ClassesRoot, kClsidKey + "\\ProgID"), "Wakeward.ScheduleProgram.1");
  EXPECT_EQ(Text(Hive::ClassesRoot, kClsidKey + "\\VersionIndependentProgID"), "Wakeward.ScheduleProgram");
  EXPECT_EQ(Text(Hive::ClassesRoot, kClsidKey + "\\TypeLib"), automation::kLibId);
  EXPECT_EQ(Text(Hive::ClassesRoot, kClsidKey, "AppID"), automation::kAppId);
  EXPECT_TRUE(platform::Registry().OpenKey(Hive::ClassesRoot, kClsidKey + "\\Programmable"));
  // LocalService is written only by -service (see the next test), so after /RegServer it must be
  // absent.
  EXPECT_EQ(Text(Hive::ClassesRoot, kAppIdKey, "LocalService"), "<missing>");

  // The session activation file is compared whole: the section header, the bus name and the Exec
  // line pointing at the registered executable.
  EXPECT_EQ(Contents(File("data/dbus-1/services/Wakeward.ScheduleProgram.service")),
            "[D-BUS Service]\nName=Wakeward.ScheduleProgram\nExec=" + executable_ + "\n");
  EXPECT_FALSE(std::filesystem::exists(File("root/etc/systemd/system/TeskIrWakeward.service")));
  EXPECT_EQ(Module().ChooseRole(), platform::ProcessRole::kPlainProcess);
}

// Registers as a server, then as a service. That adds the service values to the AppID key, writes
// the unit, the system activation file and the bus policy, and removes the per-user activation
// file. /UnregServer must then remove keys and files alike, and a second /UnregServer with nothing
// left must still exit 0.
TEST_F(RegistrationTest, ServiceWritesUnitPolicyAndSystemActivationAndUnregServerRemovesAll) {
  ASSERT_EQ(RunProgram({executable_, "-RegServer"}).exitCode, 0);
  const RunResult result = RunProgram({executable_, "-service"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  EXPECT_EQ(Text(Hive::ClassesRoot, kAppIdKey, "LocalService"), "TeskIrWakeward");
  EXPECT_EQ(Text(Hive::ClassesRoot, kAppIdKey, "ServiceParameters"), "-Service");
  EXPECT_TRUE(Module().IsServiceRegistered());
  // Registered as a service, but started by hand: a plain process.
  EXPECT_EQ(Module().ChooseRole(), platform::ProcessRole::kPlainProcess);

  const std::string unit = File("root/etc/systemd/system/TeskIrWakeward.service");
  const std::string unitText = Contents(unit);
  // The checks search for whole lines, trailing newline included, so a value with extra text after
  // it would not match.
  EXPECT_NE(unitText.find("ExecStart=" + executable_ + "\n"), std::string::npos) << unitText;
  EXPECT_NE(unitText.find("BusName=Wakeward.ScheduleProgram\n"), std::string::npos) << unitText;
  const std::string activation = Contents(File("root/usr/share/dbus-1/system-services/Wakeward.ScheduleProgram.service"));
  EXPECT_NE(activation.find("SystemdService=TeskIrWakeward.service\n"), std::string::npos) << activation;
  const std::string policy = Contents(File("root/etc/dbus-1/system.d/Wakeward.ScheduleProgram.conf"));
  EXPECT_NE(policy.find("<allow own=\"Wakeward.ScheduleProgram\"/>"), std::string::npos) << policy;
  EXPECT_FALSE(std::filesystem::exists(File("data/dbus-1/services/Wakeward.ScheduleProgram.service")));

  // An exit code of 127 is taken to mean the tool is not installed. The unit is then reported as
  // unverified instead of failing the test.
  const RunResult verify = RunProgram({"/usr/bin/systemd-analyze", "verify", unit});
  if (verify.exitCode == 127) {
    std::cout << "systemd-analyze is missing (package systemd); the unit was not verified\n";
  } else {
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  }

  ASSERT_EQ(RunProgram({executable_, "/UnregServer"}).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(unit));
  EXPECT_FALSE(std::filesystem::exists(File("root/etc/dbus-1/system.d/Wakeward.ScheduleProgram.conf")));
  // OpenKey must fail, so whole keys are gone, not just their values emptied.
  EXPECT_FALSE(platform::Registry().OpenKey(Hive::ClassesRoot, kClsidKey));
  EXPECT_FALSE(platform::Registry().OpenKey(Hive::ClassesRoot, kAppIdKey));
  EXPECT_FALSE(platform::Registry().OpenKey(Hive::ClassesRoot, "Wakeward.ScheduleProgram"));
  // Nothing left to remove is no failure.
  EXPECT_EQ(RunProgram({executable_, "/UnregServer"}).exitCode, 0);
}

// The settings of a unit file, each key with its values in order (a key
// given several times, or with several words, collects them all).
std::map<std::string, std::vector<std::string>> UnitSettings(const std::string& text) {
  std::map<std::string, std::vector<std::string>> settings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Blank lines, '#' comments, "[Section]" headers and lines without '=' are skipped. The key is
    // everything before the first '=', untrimmed.
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos) continue;
    // The value is split on whitespace and appended to whatever the key already holds. For
    // example, "After=a.service" followed by "After=b.service c.service" gives After = {a.service,
    // b.service, c.service}.
    std::istringstream words(line.substr(equals + 1));
    auto& values = settings[line.substr(0, equals)];
    for (std::string word; words >> word;) values.push_back(word);
  }
  return settings;
}

// Exact match of one word among the values collected for a key.
bool Has(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Parses the unit written by -Service and checks that its sandboxing leaves room for what the
// service does. It then asks systemd-analyze for the unit's exposure score, which must be at most
// 5.0.
TEST_F(RegistrationTest, ServiceUnitIsHardenedButKeepsWhatTheServiceNeeds) {
  ASSERT_EQ(RunProgram({executable_, "-Service"}).exitCode, 0);
  const std::string unit = File("root/etc/systemd/system/TeskIrWakeward.service");
  const std::string text = Contents(unit);
  auto settings = UnitSettings(text);

  // At least four words, so a bare name of one or two words fails.
  EXPECT_GE(settings["Description"].size(), 4u) << "a sentence, not the bare name: " << text;
  EXPECT_EQ(settings["Restart"], std::vector<std::string>{"on-failure"});
  EXPECT_TRUE(Has(settings["Wants"], "systemd-logind.service")) << text;
  EXPECT_TRUE(Has(settings["After"], "systemd-logind.service")) << text;

  // Acting as the console user on the user's files and starting and stopping
  // programs as the user, wake timers; all as root, in the users' homes.
  for (const char* capability : {"CAP_SETUID", "CAP_SETGID", "CAP_KILL", "CAP_WAKE_ALARM"}) {
    EXPECT_TRUE(Has(settings["CapabilityBoundingSet"], capability)) << capability;
  }
  // operator[] on a missing key yields an empty list, so "absent" and "explicitly root/no" both
  // pass. Any other value fails.
  EXPECT_TRUE(settings["User"].empty() || settings["User"] == std::vector<std::string>{"root"});
  EXPECT_TRUE(settings["ProtectHome"].empty() || settings["ProtectHome"] == std::vector<std::string>{"no"});
  for (const char* sharing : {"PrivateUsers", "PrivateNetwork", "DynamicUser"}) {
    EXPECT_TRUE(settings[sharing].empty() || settings[sharing] == std::vector<std::string>{"no"}) << sharing;
  }
  EXPECT_TRUE(Has(settings["RestrictAddressFamilies"], "AF_UNIX"));
  // The RTC's wake alarm stays writable when /sys is not.
  if (Has(settings["ProtectKernelTunables"], "yes")) {
    // The leading '-' is systemd's marker for a path that may be missing without failing the unit.
    EXPECT_TRUE(Has(settings["ReadWritePaths"], "-/sys/class/rtc/rtc0")) << text;
  }
  EXPECT_TRUE(Has(settings["StateDirectory"], "quorvane")) << text;
  // The device list is checked only when devices are closed by default; with any other policy the
  // devices are reachable anyway.
  if (Has(settings["DevicePolicy"], "closed")) {
    for (const char* device : {"char-lirc", "char-video4linux"}) {
      EXPECT_TRUE(Has(settings["DeviceAllow"], device)) << device;
    }
  }

  // --offline=true scores the unit file itself rather than a loaded unit. A missing tool (exit
  // 127) skips the rest of the test.
  const RunResult security = RunProgram({"/usr/bin/systemd-analyze", "security", "--offline=true", unit});
  if (security.exitCode == 127) GTEST_SKIP() << "systemd-analyze is missing (package systemd)";
  std::smatch level;
  // Captures the number after "Overall exposure level for <unit>:". For example, a line ending ":
  // 4.3 OK" gives "4.3", which strtod turns into 4.3.
  const std::regex overall("Overall exposure level for [^:]*: ([0-9]+\\.[0-9]+)");
  ASSERT_TRUE(std::regex_search(security.out, level, overall)) << security.out << security.err;
  const double exposure = std::strtod(level[1].str().c_str(), nullptr);
  std::cout << "systemd-analyze security exposure: " << exposure << "\n";
  EXPECT_LE(exposure, 5.0) << security.out;
}

}  // namespace
}  // namespace quorvane::testing
