// Builds the Debian package from the build tree and checks what a machine
// would get from it: the layout under /usr, the computed dependencies, the
// maintainer scripts, and lintian's verdict.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

// Builds the Debian package once with cpack, using the build tree's CPackConfig.cmake, into a
// temporary folder, and inspects it with dpkg-deb and lintian. SetUpTestSuite runs the build and
// records the .deb path. SetUp stops each test if the build failed or left no package. Tests read
// the file list, the raw filesystem archive, control fields, maintainer scripts and lintian's
// report through the Deb helper or by running lintian directly.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    build_ = new RunResult(RunProgram({Env("QUORVANE_CPACK"), "-G", "DEB", "--config",
                                       Env("QUORVANE_BINARY_DIR") + "/CPackConfig.cmake", "-B", folder_->path()}));
    // Records the .deb found in the output folder. With several, the last one the iterator yields
    // wins; with none, package_ stays empty for SetUp to report.
    for (const auto& entry : fs::directory_iterator(folder_->path())) {
      if (entry.path().extension() == ".deb") *package_ = entry.path().string();
    }
  }
  static void TearDownTestSuite() {
    delete build_;
    delete folder_;
  }
  void SetUp() override {
    ASSERT_EQ(build_->exitCode, 0) << build_->out << build_->err;
    ASSERT_FALSE(package_->empty()) << build_->out;
  }

  // Runs dpkg-deb with one option on the package, adding `part` only when it is given, for example
  // a control field name or a control member such as postinst.
  static RunResult Deb(const std::string& option, const std::string& part = "") {
    if (part.empty()) return RunProgram({"/usr/bin/dpkg-deb", option, *package_});
    return RunProgram({"/usr/bin/dpkg-deb", option, *package_, part});
  }

  static TempDir* folder_;
  static RunResult* build_;
  static std::unique_ptr<std::string> package_;
};
TempDir* PackageTest::folder_ = nullptr;
RunResult* PackageTest::build_ = nullptr;
// Created at static initialization, so SetUpTestSuite can write through it and it is never null.
std::unique_ptr<std::string> PackageTest::package_ = std::make_unique<std::string>();

TEST_F(PackageTest, FilesLieUnderUsrAndEtcWithTheSystemFilesInTheirPlaces) {
  const RunResult contents = Deb("--contents");
  ASSERT_EQ(contents.exitCode, 0) << contents.err;
  for (const char* path : {"./usr/bin/TeskIrWakeward", "./usr/bin/Velmora Scheduler", "./usr/bin/wakeward-ctl",
                           "./usr/lib/systemd/system/TeskIrWakeward.service",
                           "./usr/share/dbus-1/system.d/Wakeward.ScheduleProgram.conf",
                           "./usr/share/dbus-1/system-services/Wakeward.ScheduleProgram.service",
                           "./usr/share/applications/quorvane-teskiepg.desktop",
                           "./usr/share/mime/packages/quorvane-teskiepg.xml",
                           "./etc/xdg/autostart/quorvane-keywise-tray.desktop",
                           "./usr/share/quorvane/machine-defaults.reg", "./usr/share/doc/quorvane/copyright"}) {
    // dpkg-deb --contents lists each path after its mode, owner, size and date, so the path is
    // matched after a space and before the line end.
    EXPECT_NE(contents.out.find(std::string(" ") + path + "\n"), std::string::npos) << path;
  }
  // Nothing may be installed under /usr/local.
  EXPECT_EQ(contents.out.find("./usr/local"), std::string::npos);
  // --fsys-tarfile writes the whole uncompressed archive to stdout, so the machine defaults' text
  // can be searched for in the raw bytes.
  const RunResult defaults = Deb("--fsys-tarfile");
  EXPECT_NE(defaults.out.find("\"AppPath\"=\"/usr/bin\""), std::string::npos);
}

TEST_F(PackageTest, DependenciesComeFromTheBinariesAndScriptsSetTheMachineUp) {
  const RunResult depends = Deb("--field", "Depends");
  ASSERT_EQ(depends.exitCode, 0) << depends.err;
  // These are plain substring matches, so a longer package name that starts with the given one
  // also satisfies a check.
  for (const char* library : {"libc6", "libsqlite3-0", "libsystemd0", "libxml2", "libqt6widgets6", "dbus", "systemd"}) {
    EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
  }
  const RunResult info = Deb("--info");
  struct Script {
    const char* name;
    const char* mustSay;
  };
  const Script scripts[] = {
      {"postinst", "quorvane-reg import /usr/share/quorvane/machine-defaults.reg"},
      {"postinst", "TeskIrWakeward -Service"},
      {"postinst", "TeskIEPG /R"},
      {"postinst", "systemctl enable TeskIrWakeward.service"},
      {"postinst", "systemctl reload dbus.service"},
      {"prerm", "systemctl disable --now TeskIrWakeward.service"},
      {"prerm", "TeskIrWakeward -UnregServer"},
      {"postrm", "rm -rf /var/lib/quorvane"},
      {"conffiles", "/etc/xdg/autostart/quorvane-keywise-tray.desktop"},
  };
  for (const Script& script : scripts) {
    // --info with a member name prints that control file whole, for example postinst or conffiles.
    const RunResult text = Deb("--info", script.name);
    EXPECT_NE(text.out.find(script.mustSay), std::string::npos) << script.name << " lacks " << script.mustSay;
  }
  // --info without a member prints the control summary, where the Package field appears.
  EXPECT_NE(info.out.find("Package: quorvane"), std::string::npos) << info.out;
}

TEST_F(PackageTest, LintianFindsNoErrors) {
  if (::access("/usr/bin/lintian", X_OK) != 0) GTEST_SKIP() << "lintian is missing (scripts/bootstrap)";
  const RunResult lintian = RunProgram({"/usr/bin/lintian", "--allow-root", *package_});
  std::istringstream lines(lintian.out);
  // rfind from position 0 tests whether the line starts with "E: ", lintian's error tag; warning
  // and info lines pass.
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

}  // namespace
}  // namespace quorvane::testing
