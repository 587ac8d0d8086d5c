#pragma once
// Shared by the host tests: locations in a test folder, two local accounts
// made for a test (root only), and a private bus socket other accounts can
// reach.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interface/bus/ScheduleProgramBus.h"
#include "platform/session/ConsoleUser.h"
#include "service/host/SystemFiles.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/service/host/RunningHost.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (folder_.path() + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_.path() + "/config").c_str(), 1);
    ::setenv("QUORVANE_MACHINE_DIR", (folder_.path() + "/machine").c_str(), 1);
  }
  TempDir folder_;
};

// Two local accounts, removed afterwards.
class TestUsers {
 public:
  explicit TestUsers(const std::string& folder) {
    for (const char* suffix : {"c", "x"}) {
      const std::string name = "qvbus" + std::to_string(::getpid()) + suffix;
      const std::string home = folder + "/home-" + suffix;
      const RunResult made = RunProgram({"/usr/sbin/useradd", "-M", "-N", "-d", home, "-s", "/bin/false", name});
      if (made.exitCode != 0) {
        error_ = "useradd: " + made.err;
        return;
      }
      names_.push_back(name);
      std::filesystem::create_directories(home);
      const platform::ConsoleUser user = LookUp(name);
      ::chown(home.c_str(), user.uid, static_cast<gid_t>(-1));
      users_.push_back(user);
    }
  }
  ~TestUsers() {
    for (const std::string& name : names_) (void)RunProgram({"/usr/sbin/userdel", name});
  }
  TestUsers(const TestUsers&) = delete;
  TestUsers& operator=(const TestUsers&) = delete;

  bool ok() const { return error_.empty() && users_.size() == 2; }
  const std::string& error() const { return error_; }
  const platform::ConsoleUser& console() const { return users_[0]; }
  const platform::ConsoleUser& intruder() const { return users_[1]; }

 private:
  static platform::ConsoleUser LookUp(const std::string& name) {
    const RunResult id = RunProgram({"/usr/bin/id", "-u", name});
    return platform::LookUpConsoleUser(static_cast<uid_t>(std::stoul(id.out)));
  }
  std::vector<std::string> names_;
  std::vector<platform::ConsoleUser> users_;
  std::string error_;
};

// The bus socket's folder and the test folder are the test's; other
// accounts must reach them.
inline void OpenBusSocketToEveryone(const PrivateBus& bus, const std::string& testFolder) {
  const std::string address = bus.address();
  const std::string socket = address.substr(10, address.find(',') - 10);
  ASSERT_EQ(::chmod(std::filesystem::path(socket).parent_path().c_str(), 0755), 0);
  ::chmod(testFolder.c_str(), 0755);
}

// A folder holding the service's shipped bus policy, as the system bus
// reads system.d.
inline std::string ShippedPolicyFolder(const TempDir& folder) {
  const std::string policyFolder = folder.File("system.d");
  (void)TESKTV::SERVICE::WriteSystemFile(policyFolder + "/" + automation::kBusName + ".conf",
                                         TESKTV::SERVICE::PolicyFileText());
  return policyFolder;
}

}  // namespace quorvane::testing
